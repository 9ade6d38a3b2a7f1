#pragma once

#include "connection.h"

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

// The main window: the two actions, the warning below the drop button and the twelve progress labels. It owns the
// database connection and the statement object for the whole run of the program.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Runs the creation handler: the splash window, then the connection.
    explicit TForm1(std::vector<std::string> clientLibraries = bolvexa::ClientLibrary::defaultNames());
    ~TForm1() override;

    // Yes was answered in the start-up error dialog: the program ends without serving an action.
    bool startupRefused() const noexcept { return startupRefused_; }

    // The progress label of a table step, 1 to 12.
    QLabel* progressLabel(int step) const;

    QPushButton* Button1;
    bolvexa::Connection ZC0;
    bolvexa::Query ZQ0;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label55;
    QPushButton* Button3;
    QLabel* Label77;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;

    void Button1Click();
    void Button3Click();
    void FormCreate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLabel*, 12> progressLabels() const;

    bool startupRefused_ = false;
    bool placed_ = false;
};

// The main window, from the start of its construction on.
extern TForm1* Form1;

#pragma once

#include "provisioning/connection.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

// The main window: the create and drop buttons, the warning below the drop button and one progress label for each
// table of the catalogue. Its actions run on the connection that start-up opened or tried to open.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(bolvexa::Connection& connection, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // "Létrehoz": asks for the account password, runs the create run, says it is done and ends the program.
    void createDatabase();
    // "Adatbásis törlése": drops the whole application database and empties the progress labels.
    void dropDatabase();

    bolvexa::Connection& connection_;
    QPushButton* createButton_;
    QPushButton* dropButton_;
    std::vector<QLabel*> progressLabels_; // in the catalogue's order
    bool placed_ = false;
};

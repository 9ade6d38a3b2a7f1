#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QTimer;

// The splash window: product, version, purpose and the maker's contact lines. It closes itself 3000 ms after its
// creation and is freed once control is back in an event loop.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Version;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QTimer* Timer1;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;

    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The splash window while it exists; empty before start-up shows it and after it has been freed.
extern QPointer<TAboutBox> AboutBox;

// Creates the splash window, stores it in AboutBox and shows it modally; returns when it has closed.
void ShowAboutBox();

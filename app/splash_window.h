#pragma once

#include <QDialog>

// The splash window: product, version, purpose and the maker's contact lines. Shown modally, it closes itself three
// seconds after its creation, or earlier when the user closes it.
class SplashWindow : public QDialog {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    static constexpr int kDisplayMilliseconds = 3000;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

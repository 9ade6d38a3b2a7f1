// The window's program: start-up first, then the main window on the connection start-up opened, unless the person
// ended the program in a start-up dialog.

#include "app/application.h"
#include "app/main_window.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);

    bolvexa::Connection connection;
    if (runStartup(connection) == StartupOutcome::endProgram) {
        return 0;
    }
    MainWindow mainWindow(connection);
    mainWindow.show();
    return application.exec();
}

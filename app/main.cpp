#include "Unit1about.h"
#include "Unit1ceate.h"
#include "application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);
    int result = 0;
    {
        TForm1 form;
        // Yes in the start-up error dialog: the program ends before the main window serves an action.
        if (!form.startupRefused()) {
            form.show();
            result = application.exec();
        }
    }
    // The splash window frees itself when its timer fires; a program that ends sooner frees it here.
    delete AboutBox.data();
    return result;
}

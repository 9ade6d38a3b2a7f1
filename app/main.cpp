#include "Unit1ceate.h"
#include "application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);
    TForm1 form;
    if (form.startupRefused()) {
        return 0;
    }
    form.show();
    return application.exec();
}

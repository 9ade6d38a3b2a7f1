#pragma once

class QApplication;

// Application-wide behaviour: hints come up after the pointer has rested 500 ms on a control.
void setUpApplication(QApplication& application);

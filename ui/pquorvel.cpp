#include "Uquorvel.h"
#include "application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    quorvel::ui::prepareApplication();
    quorvel::ui::TForm1 form;
    form.show();
    return QApplication::exec();
}

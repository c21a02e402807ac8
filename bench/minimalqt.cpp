// The smallest Qt 6 widget program of its kind: one label in a window, for comparing
// Solvane's footprint with what Qt itself costs.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("12:00:00"));
    label.setWindowTitle(QStringLiteral("minimalqt"));
    label.resize(174, 144);
    label.show();
    return app.exec();
}

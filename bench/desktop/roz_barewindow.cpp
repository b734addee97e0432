// The peer of the program's screen change in the desktop benchmark: a bare Qt window, shown
// maximised, that opens the next such window on Alt+V and closes itself, as "&Verder" does.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(int number)
        : number_(number)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Bare window %1").arg(number));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_V && event->modifiers() == Qt::AltModifier) {
            auto* next = new BareWindow(number_ + 1);
            next->showMaximized();
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    int number_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* first = new BareWindow(1);
    first->showMaximized();
    return QApplication::exec();
}

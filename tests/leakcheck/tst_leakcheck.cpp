// Under the sanitizers, with the options every test runs with: a process whose threads have read
// JPEG pictures (each holding a thread-local block of the JPEG library) and that leaks one block
// ends with LeakSanitizer's report of that block, not with a crash of its tracer or in silence.

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG"))
        qFatal("no JPEG writer");

    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&jpeg] {
            if (QImage::fromData(jpeg, "JPG").isNull())
                qFatal("no JPEG reader");
        });
    for (std::thread& reader : readers)
        reader.join();

    int* volatile leaked = new int[4]{1, 2, 3, 4};
    leaked = nullptr;
    return leaked == nullptr ? 0 : 1;
}

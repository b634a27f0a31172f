// Runs a fuzz target over the files (or the files of the folders) given on
// the command line, without libFuzzer: the targets build with any compiler,
// and the test suite replays the seed corpus through them.
#include "FuzzInput.h"

#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) files << it.next();
        } else {
            files << arg;
        }
        for (const QString &file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray bytes = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++n;
        }
    }
    std::printf("%d inputs run without a fault\n", n);
    return n > 0 ? 0 : 1;
}

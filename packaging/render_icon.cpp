// Renders the program's icon, so the installed icons are the window's own drawing:
//   quorvik-render-icon ROOT NAME 72 128 256       one PNG per size, ROOT/<n>x<n>/apps/NAME.png, the
//                                                  folder layout of a desktop's icon theme
//   quorvik-render-icon --ico FILE 16 32 48 72 256  one Windows icon file holding every size, 32-bit
//                                                  with alpha, the first size first

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cstdio>

#include "platform/linux/program_icon.h"

namespace {

// A picture of an icon file is a 40-byte bitmap header, size x size pixels of 32 bits bottom-up, then
// a one-bit mask whose rows are padded to four bytes. Qt leaves that padding as it found it in memory;
// it is cleared so that the same drawing always makes the same file.
void clearMaskPadding(QByteArray* picture, int size) {
    const qsizetype rowBytes = (size + 31) / 32 * 4;
    const qsizetype maskStart = 40 + qsizetype(size) * size * 4;
    if (picture->size() != maskStart + rowBytes * size) {
        return;
    }
    char* mask = picture->data() + maskStart;
    for (int row = 0; row < size; ++row, mask += rowBytes) {
        for (qsizetype bit = size; bit < rowBytes * 8; ++bit) {
            mask[bit / 8] = char(mask[bit / 8] & ~(0x80 >> (bit % 8)));
        }
    }
}

// An icon file is a 6-byte header (0, 1 for icons, the count), one 16-byte entry per picture whose
// last four bytes are the offset of its data, then the data. Qt's image plugin writes files of one
// picture; their entries and data are gathered here under one header.
QByteArray iconFile(const QList<int>& sizes) {
    const qsizetype directorySize = 6 + 16 * sizes.size();
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(sizes.size()), header.data() + 4);
    QByteArray entries;
    QByteArray pictures;
    for (const int size : sizes) {
        QByteArray single;
        QBuffer buffer(&single);
        if (!buffer.open(QIODevice::WriteOnly) || !platform::programIconImage(size).save(&buffer, "ICO")) {
            return {};
        }
        if (single.size() < 22 || qFromLittleEndian<quint16>(single.constData() + 4) != 1) {
            return {};
        }
        QByteArray entry = single.mid(6, 16);
        const quint32 length = qFromLittleEndian<quint32>(entry.constData() + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry.constData() + 12);
        if (qsizetype(offset) + qsizetype(length) > single.size()) {
            return {};
        }
        qToLittleEndian<quint32>(quint32(directorySize + pictures.size()), entry.data() + 12);
        entries += entry;
        QByteArray picture = single.mid(offset, length);
        clearMaskPadding(&picture, size);
        pictures += picture;
    }
    return header + entries + pictures;
}

bool parseSizes(char** first, char** last, QList<int>* sizes) {
    for (char** argument = first; argument != last; ++argument) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(*argument).toInt(&isNumber);
        if (!isNumber || size < 16 || size > 1024) {
            std::fprintf(stderr, "quorvik-render-icon: no icon size: %s\n", *argument);
            return false;
        }
        sizes->append(size);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROOT NAME SIZE...\n       %s --ico FILE SIZE...\n", argv[0], argv[0]);
        return 2;
    }
    QList<int> sizes;
    if (!parseSizes(argv + 3, argv + argc, &sizes)) {
        return 2;
    }
    if (QString::fromLocal8Bit(argv[1]) == QStringLiteral("--ico")) {
        // An icon holds pictures up to 256 pixels wide.
        for (const int size : sizes) {
            if (size > 256) {
                std::fprintf(stderr, "%s: no icon size: %d\n", argv[0], size);
                return 2;
            }
        }
        const QString name = QString::fromLocal8Bit(argv[2]);
        const QByteArray bytes = iconFile(sizes);
        QFile file(name);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
        return 0;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : sizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !platform::programIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}

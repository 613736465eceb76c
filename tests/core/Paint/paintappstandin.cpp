// Stands in for an outside paint program in the tests: logs its arguments, then, as the
// environment says, changes the OpenRaster file it was given (its last argument) and
// writes it back in place, by a rename, in two steps, or in place with its mode set again.
#include "Ora/creatorora.h"
#include "Ora/importora.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

void log(const QStringList& args)
{
    QFile file(env("KELO_STANDIN_LOG"));
    if (!file.open(QIODevice::Append))
        return;
    for (const QString& arg : args)
        file.write(arg.toUtf8() + "\n");
    file.write("---\n");
}

bool isPivot(const OraElement& element)
{
    return element.name == "Pivot_00";
}

// "move:dx,dy" moves the image layer; "grow:n" adds n columns on the left; "nopivot" and
// "noimage" drop that layer; what the image layer shows turns blue in every case
void edit(OraImageQ& image, const QString& how)
{
    auto& stack = static_cast<OraStackQ&>(*image.children.first());
    QList<std::shared_ptr<OraElement>> kept;
    for (const auto& child : stack.children) {
        const bool pivot = isPivot(*child);
        if ((how == "nopivot" && pivot) || (how == "noimage" && !pivot))
            continue;
        if (!pivot) {
            auto& layer = static_cast<OraLayerPNGQ&>(*child);
            // what is painted turns blue, keeping its coverage
            QImage& picture = layer.image;
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < picture.height(); y++) {
                auto line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); x++)
                    line[x] = qRgba(0, 0, qAlpha(line[x]), qAlpha(line[x]));
            }
            if (how.startsWith("move:")) {
                const QStringList d = how.mid(5).split(',');
                layer.x += d.at(0).toInt();
                layer.y += d.at(1).toInt();
            }
        }
        if (how.startsWith("grow:"))
            child->x += how.mid(5).toInt();
        kept << child;
    }
    stack.children = kept;
    if (how.startsWith("grow:"))
        image.width += how.mid(5).toInt();
}

void write(const QString& path, const QByteArray& bytes, const QString& how)
{
    if (how == "rename") {
        QFile file(path + ".new");
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        QFile::remove(path);
        QFile::rename(path + ".new", path);
        return;
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (how == "twostep") {
        file.write(bytes.left(bytes.size() / 2));
        file.flush();
        QThread::msleep(300);
    }
    file.write(how == "twostep" ? bytes.mid(bytes.size() / 2) : bytes);
    file.close();
    if (how == "attrib") {
        // the saved file's mode set again, as programs that keep it do: no new content
        QThread::msleep(300);
        QFile::setPermissions(path, QFile::permissions(path));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    log(args);
    const QString how = env("KELO_STANDIN_EDIT");
    if (how.isEmpty() || args.isEmpty())
        return 0;
    // as a user would: the file changes a moment after the program started
    QThread::msleep(env("KELO_STANDIN_DELAY").isEmpty() ? 500 : env("KELO_STANDIN_DELAY").toInt());
    try {
        const QString path = args.last();
        const auto image = ImportORA::readOraFileQImage(path);
        edit(*image, how);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CreatorOra::save(&buffer, *image, false);
        write(path, bytes, env("KELO_STANDIN_WRITE"));
        log({"saved"});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

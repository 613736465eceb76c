#ifndef KLPROJECT_H
#define KLPROJECT_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class Document;

// The binary project the project-file, open and start-up benchmarks share: one scene of
// 1,000 rectangles with 100 keys each on their x position.
namespace benchutil {

constexpr int kKlBoxCount = 1000;
constexpr int kKlKeysPerBox = 100;

// adds the scene, with keysPerBox keys on each rectangle
void fillKlProject(Document& document, int keysPerBox);

// The project saved once per process, with its bytes.
struct SavedKlProject
{
    SavedKlProject();
    QString path() const { return dir.filePath("project.kl"); }

    QTemporaryDir dir;
    QByteArray bytes;
    double bytesPerKey;
};

// made on first use
SavedKlProject& savedKlProject();

} // namespace benchutil

#endif // KLPROJECT_H

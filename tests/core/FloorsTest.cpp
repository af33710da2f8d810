// The floors of the core: each folder includes only folders on its own floor or below it
// (docs/ARCHITECTURE.md).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Lowest first; a folder may use its own floor and those below it.
const QList<QStringList> kFloors {
    { "text", "platform" },
    { "config" },
    { "db" },
    { "envelope" },
    { "data" },
    { "search", "requests" },
    { "enablements" },
    { "verification" },
    { "layouts" },
    { "delivery" },
    { "reports", "backup" },
};

int floorOf(const QString& folder)
{
    for (int f = 0; f < kFloors.size(); ++f) {
        if (kFloors[f].contains(folder))
            return f;
    }
    return -1;
}

} // namespace

TEST(Floors, NoCoreFolderIncludesOneAboveIt)
{
    const QString core = QStringLiteral(JX_SOURCE_DIR "/src/core");
    // Quoted or bracketed (the core folder is on the include path), spaces or none; a path that
    // climbs out (".." or ".") is refused outright.
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^/\">]+)/"));
    QStringList folders;
    QStringList upward;
    for (const QString& folder : QDir(core).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        folders << folder;
        const int own = floorOf(folder);
        EXPECT_GE(own, 0) << "a core folder without a floor: " << folder.toStdString();
        QDirIterator files(core + u'/' + folder, { "*.h", "*.cpp", "*.hpp", "*.inc", "*.ipp" }, QDir::Files,
            QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                const auto match = include.match(QString::fromUtf8(file.readLine()));
                if (!match.hasMatch())
                    continue;
                const QString target = match.captured(1);
                if (target == QLatin1String("..") || target == QLatin1String(".")) {
                    upward << QStringLiteral("%1:%2 climbs out of its folder").arg(path.mid(core.size() + 1)).arg(line);
                    continue;
                }
                // Other libraries' folders (openssl/, sys/, QtCore/) have no floor.
                const int used = QDir(core + u'/' + target).exists() ? floorOf(target) : -1;
                if (used < 0 && QDir(core + u'/' + target).exists())
                    upward << QStringLiteral("%1:%2 uses %3, which has no floor").arg(path.mid(core.size() + 1)).arg(line).arg(target);
                if (used > own)
                    upward << QStringLiteral("%1:%2 uses %3").arg(path.mid(core.size() + 1)).arg(line).arg(match.captured(1));
            }
        }
    }
    EXPECT_TRUE(upward.isEmpty()) << upward.join(u'\n').toStdString();
    EXPECT_GE(folders.size(), 12); // the walk found the tree
}

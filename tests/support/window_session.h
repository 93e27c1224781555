#pragma once
// One start of the program under Qt Test, in a fresh folder with the shipped data files, a
// settings file naming the layout "Card" and the profile "Mine", both with known values.

#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/model.h"
#include "widgets/shell/frmMain.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace pomelda::test {

class Session {
public:
    Session()
    {
        st.ui = &ui;
        for (const char* name : {"Sample.qrn", "BJC-35v.Prn", "Msgbox02.ico"}) {
            const QString from = QStringLiteral(POMELDA_DATA_DIR "/") + QLatin1String(name);
            if (QFile::exists(from)) {
                QFile::copy(from, file(QLatin1String(name)));
            }
        }
        // Until the shipped files exist, small stand-ins of our own.
        if (!exists("Sample.qrn")) {
            write("Sample.qrn", {"上余白=10", "左余白=10", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5"});
        }
        if (!exists("BJC-35v.Prn")) {
            write("BJC-35v.Prn", {"上余白=0", "左余白=0"});
        }
        // A fourth line, which WriteX never writes, tells whether the file was rewritten.
        write("Quarn.hst", {"'DBG=ON", "Card", "Mine", "untouched"});
        write("Card.qrn", {"上余白=10", "左余白=12.5", "ラベル幅=91", "ラベル高さ=55", "列数=2", "行数=5",
                           "横方向ﾗﾍﾞﾙ間余白=3", "縦方向ﾗﾍﾞﾙ間余白=0.5"});
        write("Mine.Prn", {"上余白=1.5", "左余白=-1"});
    }
    ~Session()
    {
        w.reset();
        QDir::setCurrent(oldCwd);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    bool exists(const char* name) const { return QFile::exists(file(QLatin1String(name))); }
    void remove(const QString& name) { QFile::remove(file(name)); }

    // Writes UTF-8 lines as a Shift_JIS file with CR LF line ends.
    void write(const QString& name, const QStringList& lines)
    {
        std::string bytes;
        for (const QString& l : lines) {
            pomelda::utf8ToCp932(l.toStdString(), bytes);
            bytes += "\r\n";
        }
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QStringList read(const QString& name) const
    {
        std::vector<std::string> lines;
        pomelda::readTextLines(file(name).toStdString(), lines);
        QStringList out;
        for (const auto& l : lines) {
            out << QString::fromStdString(l);
        }
        return out;
    }
    QByteArray bytes(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    frmMain& start()
    {
        w = std::make_unique<frmMain>(st);
        loaded = w->load(dir.path());
        return *w;
    }

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return w->findChild<T*>(name);
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(QLatin1String(name)); }

    QString oldCwd = QDir::currentPath();
    TestFolder folder;
    QDir dir{QString::fromStdString(folder.path())};
    pomelda::test::FakePlatform ui;
    pomelda::State st;
    std::unique_ptr<frmMain> w;
    bool loaded = false;
};

}  // namespace pomelda::test

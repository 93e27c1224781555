/*
 * Saves the layout through WriteXX, then reads the file named after XNameQrn back from disk as raw
 * bytes.
 */
#include "widgets/written_layout.h"

#include "core/layout/layout_file.h"

#include <QFile>
#include <QString>

namespace pomelda::test {

QByteArray writtenLayout(State& st)
{
    if (!WriteXX(st)) {
        return {};
    }
    QFile f(QString::fromStdString(st.path(st.XNameQrn + ".qrn")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace pomelda::test

#pragma once
// The program run as a whole process with no display at all, as a user runs the batch output
// from a terminal or a script: the batch chooses the offscreen platform itself.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace pomelda::test {

struct HeadlessRun {
    bool finished = false;  // within the two minutes a run may take
    int exitCode = -1;      // -1 unless it finished and exited normally
    QString out;
    QString err;
};

// Runs `exe` with `args` in `workdir`, HOME at `home` (XDG_RUNTIME_DIR at `runtime` when given),
// and `inChild` run in the child before the program starts (a limit of its own, say).
inline HeadlessRun runHeadless(const QString& exe, const QStringList& args, const QString& home, const QString& workdir,
                               const QString& runtime = {}, const std::function<void()>& inChild = {})
{
    QProcess p;
    if (inChild) {
        p.setChildProcessModifier(inChild);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME"}) {
        env.remove(name);
    }
    env.insert("HOME", home);
    if (!runtime.isEmpty()) {
        env.insert("XDG_RUNTIME_DIR", runtime);
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workdir);
    p.start(exe, args);
    HeadlessRun r;
    r.finished = p.waitForFinished(120000);
    r.exitCode = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace pomelda::test

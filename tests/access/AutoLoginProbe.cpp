// The program's start-up as a copy started by "Войти" runs it: the command line and the handed digest
// read as the program reads them, the connection of config.ini in VORLAN_PROBE_DIR, the login. Each
// message and, once the main window shows, the logged-in user are written to VORLAN_PROBE_OUT; after a
// login the probe stays until it is stopped, so that the test can read its command line.
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/TStartForm.h"
#include "session/TFDB.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

void report(const QString& line) {
    QFile out(qEnvironmentVariable("VORLAN_PROBE_OUT"));
    if (out.open(QIODevice::Append)) out.write((line + u'\n').toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    vorlan::widgets::MessageInterceptor messages;
    messages.onRequest = [](const vorlan::widgets::MessageRequest& r) {
        report(QStringLiteral("MESSAGE:") + r.text);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<vorlan::app::TStartForm*>(w); main && main->isVisible()) {
                report(QStringLiteral("USER:%1").arg(main->context().fdb.CurrentUser.IND));
                poll.stop();
            }
    });
    poll.start(20);
    const int status = vorlan::app::StartProgram(vorlan::app::readCommandLine(arguments),
                                                 qEnvironmentVariable("VORLAN_PROBE_DIR") + u'/');
    report(QStringLiteral("EXIT:%1").arg(status));
    return status;
}

// The program's window in a process of its own, for the tests of what a kill, a
// signal or a crash leaves: it keeps its recovery copies in the folder named on its
// command line, ends on signals as the program does, edits step 1 to 0xA5, says
// "edited" on its standard output, and runs until it is ended.

#include "support/RecordingPort.h"
#include "ui/SessionEnd.h"
#include "ui/Unit1.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArguments = 1;
    QApplication app(qtArguments, argv);
    TLightF window([](const PortAddress&) -> std::shared_ptr<PortWriter> { return std::make_shared<RecordingPort>(); });
    window.KeepRecoveryCopiesIn(argv[1]);
    SessionEnd sessionEnd(window);
    window.show();
    window.ByteToStep(0xA5, 1);
    std::puts("edited");
    std::fflush(stdout);
    return QApplication::exec();
}

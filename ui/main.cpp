#include "ui/CommandLine.h"
#include "ui/DisplayCheck.h"
#include "window/WindowTexts.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    ProgramOptions options;
    const CommandLine command = options.Parse(arguments);
    if (command.action != CommandLine::Action::ShowWindow) {
        // Help, version and the port list need no display.
        const QCoreApplication core(argc, argv);
        return RunWithoutWindow(command, options);
    }

    if (!DisplayAvailable()) {
        std::fprintf(stderr, "ravelon: %s\n", kNoDisplay);
        return 1;
    }

    // Qt sees none of the arguments: the program reads only its own options, and
    // "-style" or "-reverse" are not among them.
    int qtArgumentCount = 1;
    QApplication app(qtArgumentCount, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    try {
        TLightF window;
        LightF = &window;
        window.show();
        if (!command.file.isEmpty())
            window.LoadFile(command.file);
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromLocal8Bit(error.what()));
    }
    return 0;
}

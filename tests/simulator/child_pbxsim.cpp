// The PBX simulator as a program of its own, for tests that need it in another process, the benchmark and
// demonstrations by hand:
//   child_pbxsim [--port N] [--user NAME --password TEXT] [--language de|en] [--refuse-logon] [--delay MS]
//                [--chunk BYTES] [--control-chars] [--drop-at N] [--page-lines N]
//                [--sync NUMBER=OUTCOME:AFTER]... [--formats FILE]
// It prints "PORT <n>" when it listens and runs until it is ended. Without --user it takes "admin"/"admin".
#include "simulator/PbxSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace cordavo::test;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on (0: any free one).", "n", "0");
    const QCommandLineOption user("user", "User name that may log on.", "name", "admin");
    const QCommandLineOption password("password", "Its password.", "text", "admin");
    const QCommandLineOption language("language", "Command language of the PBX: de, en or both.", "lang",
                                      "both");
    const QCommandLineOption refuse("refuse-logon", "Refuse every log-on.");
    const QCommandLineOption delay("delay", "Pause before each piece of an answer.", "ms", "0");
    const QCommandLineOption chunk("chunk", "Send answers in pieces of this many bytes.", "bytes", "0");
    const QCommandLineOption control("control-chars", "Put control characters into answers.");
    const QCommandLineOption drop("drop-at", "Drop the connection at the n-th command.", "n", "0");
    const QCommandLineOption page("page-lines", "Page answers longer than this.", "n", "0");
    const QCommandLineOption garbage("garbage", "Answer every command with noise.");
    const QCommandLineOption huge("huge-answers", "Put a line of this many bytes into every answer.", "bytes",
                                  "0");
    const QCommandLineOption sync("sync", "Synchronisation script NUMBER=OUTCOME:AFTER.", "script");
    const QCommandLineOption formats("formats", "Answer formats file.", "file");
    parser.addOptions({port, user, password, language, refuse, delay, chunk, control, drop, page, garbage,
                       huge, sync, formats});
    parser.process(app);

    PbxSimulator sim(parser.value(formats));
    sim.AddAccount(parser.value(user), parser.value(password));
    SimulatorFaults faults;
    faults.refuseLogon = parser.isSet(refuse);
    faults.answerDelayMs = parser.value(delay).toInt();
    faults.chunkSize = parser.value(chunk).toInt();
    faults.controlChars = parser.isSet(control);
    faults.dropAtCommand = parser.value(drop).toInt();
    faults.pageLines = parser.value(page).toInt();
    faults.garbage = parser.isSet(garbage);
    faults.hugeAnswerBytes = parser.value(huge).toInt();
    sim.SetFaults(faults);
    const QString lang = parser.value(language).toLower();
    sim.SetLanguage(lang == "de"   ? PbxLanguage::German
                    : lang == "en" ? PbxLanguage::English
                                   : PbxLanguage::Both);
    for (const QString& script : parser.values(sync)) {
        const QString number = script.section('=', 0, 0);
        const QString rest = script.section('=', 1);
        sim.ScriptSync(number, rest.section(':', 0, 0), rest.section(':', 1).toInt());
    }
    if (!sim.Start(quint16(parser.value(port).toUInt()))) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    QTextStream(stdout) << "PORT " << sim.Port() << Qt::endl;
    return app.exec();
}

#include "skiffer/curlsupport.h"
#include "skiffer/maincontroller.h"
#include "skiffer/statuswindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A password or a trust file written on the command line stays visible in the
// process list; overwrite it in place once read ("-" only says it comes on
// standard input).
void hideSecretsInProcessList(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const bool secret = std::strcmp(argv[i], "-password") == 0 ||
                            std::strcmp(argv[i], "-cafile") == 0 ||
                            std::strcmp(argv[i], "-knownhosts") == 0;
        if (secret && std::strcmp(argv[i + 1], "-") != 0) {
            std::memset(argv[i + 1], 'x', std::strlen(argv[i + 1]));
            ++i;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The words are ours before Qt looks at them: Qt removes the options it knows.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    hideSecretsInProcessList(argc, argv);

    ensureCurlGlobalInit();
    // A reader that closed our output must not kill the upload.
    std::signal(SIGPIPE, SIG_IGN);

    MainController controller(words);
    // Windowless runs need no display at all.
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<StatusWindow> window;
    if (!controller.needsWindow()) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<StatusWindow>();
        controller.setStatusDisplay(window.get());
        QObject::connect(window.get(), &StatusWindow::buttonPressed, &controller,
                         &MainController::cancelPressed);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Skiffer"));

    // SIGTERM and SIGINT cancel the running upload like the window's button.
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &controller, [&] {
            char byte = 0;
            while (::read(signalPipe[0], &byte, 1) > 0) {
            }
            controller.cancelPressed();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    QObject::connect(&controller, &MainController::finished, app.get(),
                     [](int status) { QCoreApplication::exit(status); });
    controller.start();
    const int status = app->exec();
    window.reset();
    return status;
}

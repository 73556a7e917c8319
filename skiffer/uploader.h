#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// What the FTP and the WebDAV uploaders share: one file, started once, ending
// in uploadTerminated or uploadFailed on the thread that owns the uploader.
//
// Status goes either to standard output (windowless) or, as signals, to the
// status window. Those signals may come from a worker thread: connect them
// queued.
class Uploader : public QObject
{
    Q_OBJECT

public:
    explicit Uploader(const QString &filePath, QObject *parent = nullptr);
    ~Uploader() override;

    virtual void doTransfer() = 0;
    // Asks the running transfer to stop; it then ends with uploadFailed and a
    // message saying it was cancelled.
    virtual void cancelTransfer();
    virtual bool isUploading() const;

    QString filePath() const { return m_filePath; }
    bool transferFailed() const { return m_transferFailed.load(); }
    bool wasCancelled() const { return m_cancelTransfer.load(); }

    // true: status goes out as signals for the window; false: to standard output.
    void setWindowed(bool windowed) { m_windowed = windowed; }

Q_SIGNALS:
    void uploadTerminated(Uploader *uploader);
    void uploadFailed(Uploader *uploader);

    void ilMessageChanged(const QString &message);
    void piValueChanged(double value, double max);
    void piIndeterminateChanged(bool indeterminate);

protected:
    void setILMessage(const QString &message);
    void setPIValue(double value, double max);
    void piSetIndeterminate(bool indeterminate);

    // Called on the owner's thread once the transfer is over.
    void reportEnd();

    QString m_filePath;
    std::atomic<bool> m_cancelTransfer{false};
    std::atomic<bool> m_isUploading{false};
    std::atomic<bool> m_transferFailed{false};

private:
    bool m_windowed = false;
};

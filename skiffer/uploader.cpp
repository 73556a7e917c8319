/*
 * Routes an uploader's status either to signals for the status window or to standard-output lines,
 * chosen by the windowed flag. It reports the end as success or failure, depending on the failure
 * flag.
 */
#include "skiffer/uploader.h"

#include "skiffer/statuslines.h"

Uploader::Uploader(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
}

Uploader::~Uploader() = default;

void Uploader::cancelTransfer()
{
    // Only sets the flag; the running transfer has to poll it and stop by itself.
    m_cancelTransfer = true;
}

bool Uploader::isUploading() const
{
    return m_isUploading.load();
}

void Uploader::setILMessage(const QString &message)
{
    if (m_windowed)
        Q_EMIT ilMessageChanged(message);
    else
        StatusLines::print(StatusLines::info(message));
}

void Uploader::setPIValue(double value, double max)
{
    if (m_windowed)
        Q_EMIT piValueChanged(value, max);
    else
        StatusLines::print(StatusLines::progress(value, max));
}

void Uploader::piSetIndeterminate(bool indeterminate)
{
    if (m_windowed)
        Q_EMIT piIndeterminateChanged(indeterminate);
    else if (indeterminate)
        StatusLines::print(StatusLines::indeterminate());
    // Windowless, "determinate" shows with the next value.
}

void Uploader::reportEnd()
{
    if (m_transferFailed)
        Q_EMIT uploadFailed(this);
    else
        Q_EMIT uploadTerminated(this);
}

#pragma once

#include <QString>

class QObject;

// The status window as the controller sees it. Updates from an uploader's
// worker thread reach it queued, through displayObject().
class StatusDisplay
{
public:
    virtual ~StatusDisplay() = default;

    virtual QObject *displayObject() = 0;
    virtual void setMessage(const QString &message) = 0;
    virtual void setProgress(double value, double max) = 0;
    virtual void setIndeterminate(bool indeterminate) = 0;
    // Title, floating above other windows, brought to the front.
    virtual void showUpload(const QString &title) = 0;
    // The button now closes instead of cancelling.
    virtual void setButtonToClose() = 0;
};

#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

// Handles every event already queued, and those they queue in turn, until
// the queue is empty: a test can then check that nothing happened without
// sleeping for a guessed time. Bounded, in case something keeps posting.
inline void drainEventQueue()
{
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; dispatcher && round < 1000; ++round) {
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
        QCoreApplication::sendPostedEvents();
    }
}

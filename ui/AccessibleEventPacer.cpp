/*
 * Folds a burst of requests into one callback, with a single-shot timer as the record that a call
 * is pending.
 */
#include "ui/AccessibleEventPacer.h"

#include <algorithm>
#include <utility>

AccessibleEventPacer::AccessibleEventPacer(std::function<void()> announce, QObject* parent)
    : QObject(parent)
    , announce_(std::move(announce))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AccessibleEventPacer::Announce);
}

void AccessibleEventPacer::Request()
{
    if (timer_.isActive())
        return;
    // No announcement yet counts as a full gap waited; 100 ms after one, 150 ms remain.
    const auto waited = std::chrono::milliseconds(sinceAnnounced_.isValid() ? sinceAnnounced_.elapsed() : kGap.count());
    timer_.start(std::max(std::chrono::milliseconds(0), kGap - waited));
}

void AccessibleEventPacer::Announce()
{
    sinceAnnounced_.start();
    announce_();
}

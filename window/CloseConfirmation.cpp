/*
 * Guards closing with two flags: asking_ holds off repeated requests, confirmed_ lets the approved
 * close through.
 */
#include "window/CloseConfirmation.h"

CloseConfirmation::CloseConfirmation(std::function<bool()> mustAsk, std::function<bool()> mayClose, std::function<void()> close)
    : mustAsk_(std::move(mustAsk))
    , mayClose_(std::move(mayClose))
    , close_(std::move(close))
{
}

void CloseConfirmation::RequestClose()
{
    if (asking_)
        return;
    asking_ = true;
    const bool canClose = mayClose_();
    asking_ = false;
    if (!canClose)
        return;
    // close_ comes back through CloseRequested, which must answer Close this time.
    confirmed_ = true;
    close_();
    confirmed_ = false;
}

CloseConfirmation::Verdict CloseConfirmation::CloseRequested()
{
    if (confirmed_ || (!asking_ && !mustAsk_()))
        return Verdict::Close;
    if (asking_)
        return Verdict::Refuse;
    asking_ = true;
    return Verdict::RefuseAndAskLater;
}

void CloseConfirmation::AskFromEventLoop()
{
    // CloseRequested left this set; RequestClose would otherwise return without asking.
    asking_ = false;
    RequestClose();
}

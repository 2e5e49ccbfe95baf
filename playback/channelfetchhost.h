#pragma once

#include "registeredhost.h"

#include <functional>

// How the player asks the catalogue for a channel's data: the shell registers its host at
// start-up (it tells the listener that the data is fetched and sends one request at a time).
// Without one, the catalogue cannot be asked. Called on the GUI thread; a destroyed host
// unregisters itself.
class ChannelFetchHost : public RegisteredHost<ChannelFetchHost>
{
public:
    // answered: the catalogue answered and its data is stored (true), or it could not be
    // asked (false).
    using Done = std::function<void(bool answered)>;

    virtual ~ChannelFetchHost() = default;

    // Asks the catalogue for the channel's data; done comes later on the GUI thread, never
    // within the call.
    virtual void fetchChannel(int channelId, Done done) = 0;
    // The asker no longer waits for the channel (another was chosen, play stopped): the notice
    // of its wait closes and done no longer comes; a request not yet sent is not sent.
    virtual void dropChannel(int channelId) = 0;
};

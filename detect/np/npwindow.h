#pragma once

// The plug-in's X11 window: a black frame around the whole area with one line of text centred
// in it. The plug-in watches the browser's window through a display connection of its own,
// so the browser's own event selection on the window stays untouched.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

struct xcb_connection_t;

// Draws the face of the plug-in window: the frame and `text` centred in one line, or
// "Error occurred" when there is no text (no plug-in object).
void paintPluginWindow(xcb_connection_t* connection, uint32_t window, const char* text);

class PluginWindow
{
public:
    // Starts watching window on the display named by $DISPLAY and paints it at once and after
    // every exposure or size change. Null when the display cannot be opened or the window
    // does not exist there.
    static std::unique_ptr<PluginWindow> watch(uint32_t window, std::string text);
    ~PluginWindow();

    PluginWindow(const PluginWindow&) = delete;
    PluginWindow& operator=(const PluginWindow&) = delete;

private:
    PluginWindow(xcb_connection_t* connection, uint32_t window, std::string text, int stopFd);
    void run();

    xcb_connection_t* m_connection;
    uint32_t m_window;
    std::string m_text;
    int m_stopFd;
    std::thread m_thread;
};

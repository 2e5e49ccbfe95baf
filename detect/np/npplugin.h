#pragma once

// The per-instance objects of the detection plug-in: one for every object of the MIME type
// "application/basic-plugin" that a page embeds.

#include "npapi.h"
#include "npwindow.h"

#include <memory>

class nsPluginInstanceBase
{
public:
    virtual ~nsPluginInstanceBase() = default;

    virtual bool initWindow(NPWindow* window) = 0;
    virtual void releaseWindow() = 0;
    virtual bool isWindowSet() = 0;

    virtual NPError SetWindow(NPWindow* window);
    virtual NPError NewStream(NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
    virtual NPError DestroyStream(NPStream* stream, NPReason reason);
    virtual void StreamAsFile(NPStream* stream, const char* fname);
    virtual int32_t WriteReady(NPStream* stream);
    virtual int32_t Write(NPStream* stream, int32_t offset, int32_t len, void* buffer);
    virtual void Print(NPPrint* printInfo);
    virtual int16_t HandleEvent(void* event);
    virtual void URLNotify(const char* url, NPReason reason, void* notifyData);
    virtual NPError GetValue(NPPVariable variable, void* value);
    virtual NPError SetValue(NPNVariable variable, void* value);
};

class nsPluginInstance : public nsPluginInstanceBase
{
public:
    explicit nsPluginInstance(NPP instance);
    ~nsPluginInstance() override;

    // Starts painting the window the browser handed over; false without a window id or when
    // the window cannot be watched.
    bool initWindow(NPWindow* window) override;
    void releaseWindow() override;
    bool isWindowSet() override;

    // The browser's user-agent text.
    const char* userAgent();

private:
    NPP m_instance;
    bool m_windowSet = false;
    uint32_t m_window = 0;
    // The instance's own hold on its window, so objects in one page never share it.
    std::unique_ptr<PluginWindow> m_painter;
};

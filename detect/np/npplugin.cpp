/*
 * Supplies neutral answers to the browser's plug-in calls and the one concrete instance, which
 * adds only the window handling. initWindow passes the window id to PluginWindow::watch and keeps
 * the returned painter for as long as the window is in use.
 */
#include "npplugin.h"

#include "npbrowser.h"

NPError nsPluginInstanceBase::SetWindow(NPWindow*)
{
    return NPERR_NO_ERROR;
}

NPError nsPluginInstanceBase::NewStream(NPMIMEType, NPStream*, NPBool, uint16_t*)
{
    return NPERR_NO_ERROR;
}

NPError nsPluginInstanceBase::DestroyStream(NPStream*, NPReason)
{
    return NPERR_NO_ERROR;
}

void nsPluginInstanceBase::StreamAsFile(NPStream*, const char*) {}

int32_t nsPluginInstanceBase::WriteReady(NPStream*)
{
    // A large fixed allowance, so the browser need not hold data back; Write then reports every
    // byte as taken without reading it.
    return 0x0FFFFFFF;
}

int32_t nsPluginInstanceBase::Write(NPStream*, int32_t, int32_t len, void*)
{
    return len;
}

void nsPluginInstanceBase::Print(NPPrint*) {}

int16_t nsPluginInstanceBase::HandleEvent(void*)
{
    return 0;
}

void nsPluginInstanceBase::URLNotify(const char*, NPReason, void*) {}

NPError nsPluginInstanceBase::GetValue(NPPVariable, void*)
{
    return NPERR_NO_ERROR;
}

NPError nsPluginInstanceBase::SetValue(NPNVariable, void*)
{
    return NPERR_NO_ERROR;
}

nsPluginInstance::nsPluginInstance(NPP instance) : m_instance(instance) {}

nsPluginInstance::~nsPluginInstance() = default;

bool nsPluginInstance::initWindow(NPWindow* window)
{
    if (!window || !window->window)
        return false;
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window->window));
    const char* agent = userAgent();
    // A null user agent becomes an empty text, because a std::string must not be built from a null
    // pointer.
    m_painter = PluginWindow::watch(id, agent ? agent : "");
    if (!m_painter)
        return false;
    m_window = id;
    m_windowSet = true;
    return true;
}

void nsPluginInstance::releaseWindow()
{
    // Destroying the painter joins its thread, so nothing draws on the window any more when this
    // returns.
    m_painter.reset();
    m_window = 0;
    m_windowSet = false;
}

bool nsPluginInstance::isWindowSet()
{
    return m_windowSet;
}

const char* nsPluginInstance::userAgent()
{
    return NPN_UserAgent(m_instance);
}

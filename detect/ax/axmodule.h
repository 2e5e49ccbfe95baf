#pragma once

// The control library's module: its instance handle and the counts that decide whether it
// may be unloaded.

#include <windows.h>

class CquillmereDetectAXApp
{
public:
    void InitInstance(HINSTANCE instance) { m_instance = instance; }
    void ExitInstance() {}

    HINSTANCE instance() const { return m_instance; }
    void objectCreated() { InterlockedIncrement(&m_objects); }
    void objectDestroyed() { InterlockedDecrement(&m_objects); }
    void lock(bool on) { on ? InterlockedIncrement(&m_locks) : InterlockedDecrement(&m_locks); }
    bool canUnload() const { return m_objects == 0 && m_locks == 0; }

private:
    HINSTANCE m_instance = nullptr;
    volatile LONG m_objects = 0;
    volatile LONG m_locks = 0;
};

extern CquillmereDetectAXApp theApp;

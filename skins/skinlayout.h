#pragma once

class cSkinLayoutInterface;

// Lays out the main panel and hands over every skin value.
void setupMainPanel(cSkinLayoutInterface* view);

/*
 * Defines the logging categories the header declares, each with the name its messages carry and by
 * which filter rules can select it.
 */
#include "logcategories.h"

Q_LOGGING_CATEGORY(lcStorage, "quillmere.storage")
Q_LOGGING_CATEGORY(lcCatalogue, "quillmere.catalogue")
Q_LOGGING_CATEGORY(lcService, "quillmere.service")
Q_LOGGING_CATEGORY(lcAudio, "quillmere.audio")
Q_LOGGING_CATEGORY(lcPlayback, "quillmere.playback")
Q_LOGGING_CATEGORY(lcWidgets, "quillmere.widgets")
Q_LOGGING_CATEGORY(lcBrowse, "quillmere.browse")
Q_LOGGING_CATEGORY(lcDialogs, "quillmere.dialogs")
Q_LOGGING_CATEGORY(lcApp, "quillmere.app")

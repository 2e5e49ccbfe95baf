#pragma once

// Asks the visible result list to rebuild its query (Database::currentModelRefreshRequested).
// Called on a worker thread, the request is queued to the thread of the database object.
void requestListRefresh();

#pragma once

// Whose deletion of a recording it is, and so what it may delete.
enum class DeletionRule {
    Always,          // the listener's own deletion, protected recordings included
    UnlessProtected, // the quota's: only while the broadcast is unprotected and not recording
};

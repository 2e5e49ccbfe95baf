#pragma once

class cPodcast;
class QWidget;

// Starts the feed fetch of a podcast that knows too few episodes, with the wait popup over the
// browse screen (over fallback without one) until the fetch ends, whether it succeeds or fails.
void fetchPodcastWithPopup(cPodcast* podcast, QWidget* fallback);

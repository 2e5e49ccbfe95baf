#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The vector glyphs of the default skin: solid fills or 2 px strokes, drawn antialiased into
// a square box.
enum class Glyph {
    None,
    Play,
    Pause,
    Stop,
    Record,
    Back,
    Forward,
    Mute,
    Volume,
    Help,
    Minimise,
    Close,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ChevronDown,
    ChevronUp,
    ChevronLeft,
    ChevronRight,
    Star,
    StarOutline,
    HeartPlus,
    HeartMinus,
    Lock,
    Clock,
    Tag,
    Envelope,
    Globe,
    Feed,
    Gear,
    Trash,
    Info,
    Download,
    Cancel,
    Folder,
    Check,
    Headphones,
    Power,
    Calendar,
    Warning,
    Dots,
    List,
    Grip,
    Equal,
    Pencil,
    Repeat,
};

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour);

#pragma once
// The standard look of each visualisation frame form: workstation-wide, kept in the
// global definitions file and applied when an object gets a new visualisation entry.

#include "core/model/records.h"

/// The system's button-face colour as a colour value (a system colour, not an RGB).
inline constexpr qint32 kClBtnFace = qint32(0xFF00000F);
inline constexpr quint32 kColorBlue = 0xFF0000;
inline constexpr quint32 kColorWhite = 0xFFFFFF;
inline constexpr quint32 kColorAqua = 0xFFFF00;

struct TVisuDefault
{
    TPanelInfo Panel;
    qint32 Width = 220;
    qint32 Height = 50;
    bool NoHeadline = false;
    quint32 BarColor = 0;
    bool NoValue = false;
    bool Stretch = false;
    TFontInfo FontHead;
    TFontInfo FontVal;
};

/// One standard look per frame form except the bare picture.
struct TVisuDefaults
{
    TVisuDefault Output; // P
    TVisuDefault Object; // Q
    TVisuDefault Gauge; // G
    TVisuDefault Track; // R
    TVisuDefault Dimmer; // D
    TVisuDefault RoomCtrl; // X
    TVisuDefault Button; // B: only width, height and the value font count

    TVisuDefaults()
    {
        const TFontInfo font { QStringLiteral("MS Sans Serif"), 8, 0, 1 };
        const TPanelInfo panel { kClBtnFace, 1, 0, 1, 0, false };
        for (TVisuDefault *d : { &Output, &Object, &Gauge, &Track, &Dimmer, &RoomCtrl, &Button }) {
            d->Panel = panel;
            d->FontHead = font;
            d->FontVal = font;
        }
        Object.Panel.BevelInnerIdx = 2;
        Object.BarColor = kColorBlue;
        Object.FontHead.Color = kColorBlue;
        Object.FontVal.Color = kColorWhite;
        Gauge.BarColor = kColorBlue;
        Track.BarColor = kColorAqua;
        Dimmer.BarColor = quint32(kClBtnFace);
        RoomCtrl.BarColor = 0;
        Button.Width = 120;
        Button.Height = 40;
    }
};

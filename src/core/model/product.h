#pragma once
// Build constants of the product.

#include <QString>

inline const QString kProductTitle = QStringLiteral("DomoviaNX Studio");
/// Base name of the help file and of the global definitions file.
inline const QString kProductBaseName = QStringLiteral("DomoviaNX");
/// Release text written to the settings: version, " / ", build stamp.
inline const QString kProductRelease = QStringLiteral("4.0 / 120419");

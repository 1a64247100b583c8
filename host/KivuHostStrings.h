// The host's string table: for each command id its status-bar prompt and, after a line break, its
// tooltip; and the pictures of the host's bitmap numbers.
#pragma once

#include <QImage>
#include <QString>

// The string-table entry of the id; empty when the table has none.
QString KivuHostString(unsigned id);
// The part before the line break (the whole entry when it has none).
QString KivuHostPrompt(unsigned id);
// The part after the line break; empty when the entry has none.
QString KivuHostTooltip(unsigned id);

// The picture of a host bitmap number: 256 the ready lamps, 259 the busy lamps, 267 the pointing
// hand, 268 the error oval. A null image for a number the host has no picture for.
QImage KivuHostBitmap(int number);

// A 16 by 16 button picture for a command: a rounded square with a short label, drawn from the
// command's tooltip (or its number).
QImage KivuCommandPicture(unsigned id, const QString& label);

#pragma once

// Filled glyphs (24-unit grid, even-odd) of the encryption and vault screens.

#include "design/components/brivo_glyphes_kit.h"

namespace brivo::glyphes_chiffrement {

inline GlyphePath cadenas()
{
    return {
        QStringLiteral("M12 2a5 5 0 0 0 -5 5v3h-1a2 2 0 0 0 -2 2v8a2 2 0 0 0 2 2h12a2 2 0 0 0 2 "
                       "-2v-8a2 2 0 0 0 -2 -2h-1v-3a5 5 0 0 0 -5 -5zM12 4a3 3 0 0 1 3 3v3h-6v-3a3 "
                       "3 0 0 1 3 -3zM11 14h2v4h-2z")};
}

inline GlyphePath cadenasOuvert()
{
    return {
        QStringLiteral("M12 2a5 5 0 0 0 -5 5h2a3 3 0 0 1 6 0v3h-9a2 2 0 0 0 -2 2v8a2 2 0 0 0 2 "
                       "2h12a2 2 0 0 0 2 -2v-8a2 2 0 0 0 -2 -2h-1v-3a5 5 0 0 0 -5 -5zM11 14h2v4h-"
                       "2z")};
}

inline GlyphePath cadenasBarre()
{
    return {
        QStringLiteral("M3.4 2L22 20.6L20.6 22L2 3.4zM12 2a5 5 0 0 0 -5 5v0.2l2 2v-2.2a3 3 0 0 1 "
                       "6 0v3h-3.8l2 2h5.8v5.8l1.6 1.6a2 2 0 0 0 0.4 -1.4v-8a2 2 0 0 0 -2 -2h-1v-"
                       "3a5 5 0 0 0 -5 -5zM4.6 10.4a2 2 0 0 0 -0.6 1.6v8a2 2 0 0 0 2 2h12l-2 "
                       "-2h-10v-8h2z")};
}

inline GlyphePath cle()
{
    return {
        QStringLiteral("M7.5 8a5.5 5.5 0 1 0 5.2 7.3h2.3v2.7h3v-2.7h3v-3h-8.3a5.5 5.5 0 0 0 -5.2 "
                       "-4.3zM7.5 11a2.5 2.5 0 1 1 0 5a2.5 2.5 0 1 1 0 -5z")};
}

inline GlyphePath paragraphe()
{
    return {QStringLiteral("M4 5h16v2h-16zM4 9h16v2h-16zM4 13h16v2h-16zM4 17h10v2h-10z")};
}

inline GlyphePath carte()
{
    return {
        QStringLiteral("M4 5h16a2 2 0 0 1 2 2v10a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v-10a2 2 0 0 1 "
                       "2 -2zM4 7v2h16v-2zM4 12v5h16v-5zM6 14h5v1.6h-5z")};
}

inline GlyphePath trombone()
{
    return {QStringLiteral(
        "M15.5 3a4.5 4.5 0 0 1 4.5 4.5v8a7 7 0 0 1 -14 0v-9h2v9a5 5 0 0 0 10 0v-8a2.5 "
        "2.5 0 0 0 -5 0v8a1 1 0 0 0 2 0v-7.5h2v7.5a3 3 0 0 1 -6 0v-8a4.5 4.5 0 0 1 "
        "4.5 -4.5z")};
}

inline GlyphePath dossierPersonne()
{
    return {QStringLiteral(
        "M3 5a2 2 0 0 1 2 -2h5l2 2h7a2 2 0 0 1 2 2v3h-2v-3h-7.8l-2 -2h-4.2v12h8v2h-8a2 "
        "2 0 0 1 -2 -2zM18 12a2.2 2.2 0 1 1 0 4.4a2.2 2.2 0 1 1 0 -4.4zM13.5 21a4.5 3 0 "
        "0 1 9 0z")};
}

inline GlyphePath personnePlus()
{
    return {
        QStringLiteral("M9 4a4 4 0 1 1 0 8a4 4 0 1 1 0 -8zM2 20a7 5 0 0 1 14 0zM18 7h2v3h3v2h-3v3h-"
                       "2v-3h-3v-2h3z")};
}

inline GlyphePath deuxPersonnes()
{
    return {QStringLiteral(
        "M8 5a3.5 3.5 0 1 1 0 7a3.5 3.5 0 1 1 0 -7zM1.5 20a6.5 5 0 0 1 13 0zM16 6a3 "
        "3 0 1 1 0 6a3 3 0 1 1 0 -6zM15.8 14a5.5 4.5 0 0 1 6.7 6h-6a7.5 6 0 0 0 -2.2 "
        "-5.6a5.6 5.6 0 0 1 1.5 -0.4z")};
}

inline GlyphePath boite()
{
    return {QStringLiteral("M3 4h18v5h-1v11h-16v-11h-1zM5 6v1h14v-1zM6 9v9h12v-9zM9 11h6v2h-6z")};
}

inline GlyphePath telecharger()
{
    return {QStringLiteral(
        "M11 3h2v10.2l3.3-3.3l1.4 1.4l-5.7 5.7l-5.7 -5.7l1.4 -1.4l3.3 3.3zM4 18h16v2h-"
        "16z")};
}

inline GlyphePath visage()
{
    return {
        QStringLiteral("M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0 -20zM12 4a8 8 0 1 0 0 16a8 8 0 1 0 0 "
                       "-16zM8.5 8.5h2v3h-2zM13.5 8.5h2v3h-2zM8 14h2a2 2 0 0 0 4 0h2a4 4 0 0 1 -8 "
                       "0z")};
}

inline GlyphePath ajouter() { return {QStringLiteral("M11 4h2v7h7v2h-7v7h-2v-7h-7v-2h7z")}; }

}  // namespace brivo::glyphes_chiffrement

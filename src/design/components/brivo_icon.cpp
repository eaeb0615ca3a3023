#include "design/components/brivo_icon.h"

#include "design/theme/brivo_theme.h"

#include <QCache>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>

namespace brivo {

namespace {

// Generated icon artwork: 24-unit glyphs, filled with the even-odd rule.
const std::map<QString, QString> &iconTable()
{
    static const std::map<QString, QString> table{
        {QStringLiteral("admins"),
         QStringLiteral("M8 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0zM7.5 14h9a3.5 3.5 0 0 1 3.5 3.5v0a3.5 "
                        "3.5 0 0 1 -3.5 3.5h-9a3.5 3.5 0 0 1 -3.5 -3.5v0a3.5 3.5 0 0 1 3.5 "
                        "-3.5zM10.5 17.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0z")},
        {QStringLiteral("ai"),
         QStringLiteral("M11 4 8.6 9.4 3 12l5.6 2.6L11 20l2.4-5.4L19 12l-5.6-2.6L11 4zM18.5 3 17.6 "
                        "5.1 15.5 6l2.1.9.9 2.1.9-2.1 2.1-.9-2.1-.9L18.5 3z")},
        {QStringLiteral("app_store"),
         QStringLiteral(
             "M8 3h8a5 5 0 0 1 5 5v8a5 5 0 0 1 -5 5h-8a5 5 0 0 1 -5 -5v-8a5 5 0 0 1 5 -5zM8 5h8a3 "
             "3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-8a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 -3zM12 7h0a1 1 0 0 1 "
             "1 1v8a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-8a1 1 0 0 1 1 -1zM8 11h8a1 1 0 0 1 1 1v0a1 1 "
             "0 0 1 -1 1h-8a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("atelier3d"),
         QStringLiteral("M12 2L21 7L21 17L12 22L3 17L3 7zM12 5L18 8.5L12 12L6 8.5z")},
        {QStringLiteral("automations"),
         QStringLiteral("M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0zM5 12a7 7 0 1 0 14 0a7 7 0 1 0 -14 "
                        "0zM13 5L8 13L11.5 13L10.5 19L16 10.5L12.5 10.5z")},
        {QStringLiteral("billetterie"),
         QStringLiteral("M4 6h16a2 2 0 0 1 2 2v8a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v-8a2 2 0 0 1 2 "
                        "-2zM-0.2 12a2.2 2.2 0 1 0 4.4 0a2.2 2.2 0 1 0 -4.4 0zM19.8 12a2.2 2.2 0 1 "
                        "0 4.4 0a2.2 2.2 0 1 0 -4.4 0zM14 8h1.5v8h-1.5z")},
        {QStringLiteral("billing"),
         QStringLiteral(
             "M6 2h12a2 2 0 0 1 2 2v16a2 2 0 0 1 -2 2h-12a2 2 0 0 1 -2 -2v-16a2 2 0 0 1 2 -2zM6 "
             "4h12v16h-12zM8 7h8a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-8a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 "
             "-1zM8 11h8a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-8a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1zM8 "
             "15h4a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-4a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("bureau"),
         QStringLiteral("M4 5h16a2 2 0 0 1 2 2v8a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v-8a2 2 0 0 1 2 "
                        "-2zM4 7h16v8h-16zM9 19h6a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-6a1 1 0 0 1 -1 "
                        "-1v0a1 1 0 0 1 1 -1zM11 17h2v3h-2z")},
        {QStringLiteral("calendar"),
         QStringLiteral(
             "M6 4h12a3 3 0 0 1 3 3v11a3 3 0 0 1 -3 3h-12a3 3 0 0 1 -3 -3v-11a3 3 0 0 1 3 -3zM6 "
             "6h12a1 1 0 0 1 1 1v11a1 1 0 0 1 -1 1h-12a1 1 0 0 1 -1 -1v-11a1 1 0 0 1 1 -1zM3 "
             "8h18v2h-18zM8 2h0a1 1 0 0 1 1 1v3a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-3a1 1 0 0 1 1 "
             "-1zM16 2h0a1 1 0 0 1 1 1v3a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-3a1 1 0 0 1 1 -1zM8 "
             "13h1a1 1 0 0 1 1 1v1a1 1 0 0 1 -1 1h-1a1 1 0 0 1 -1 -1v-1a1 1 0 0 1 1 -1z")},
        {QStringLiteral("chat"),
         QStringLiteral("M12 3C7.03 3 3 6.58 3 11c0 2.39 1.15 4.52 3 5.97V21l4.09-2.45C10.67 18.82 "
                        "11.32 19 12 19c4.97 0 9-3.58 9-8s-4.03-8-9-8z")},
        {QStringLiteral("coffre_fort"),
         QStringLiteral("M6 3h12a3 3 0 0 1 3 3v12a3 3 0 0 1 -3 3h-12a3 3 0 0 1 -3 -3v-12a3 3 0 0 1 "
                        "3 -3zM6 5h12a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-12a1 1 0 0 1 -1 -1v-12a1 1 "
                        "0 0 1 1 -1zM7.5 12a4.5 4.5 0 1 0 9 0a4.5 4.5 0 1 0 -9 0zM9.5 12a2.5 2.5 0 "
                        "1 0 5 0a2.5 2.5 0 1 0 -5 0zM11 7h2v3h-2z")},
        {QStringLiteral("connaissances"),
         QStringLiteral("M5 3h4a2 2 0 0 1 2 2v14a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-14a2 2 0 0 1 2 "
                        "-2zM15 3h4a2 2 0 0 1 2 2v14a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-14a2 2 0 0 "
                        "1 2 -2zM15 5h4v14h-4zM5 6h4v1.5h-4z")},
        {QStringLiteral("contacts"),
         QStringLiteral("M6 2h12a3 3 0 0 1 3 3v14a3 3 0 0 1 -3 3h-12a3 3 0 0 1 -3 -3v-14a3 3 0 0 1 "
                        "3 -3zM6 4h12a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-12a1 1 0 0 1 -1 -1v-14a1 1 "
                        "0 0 1 1 -1zM9 10a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM9 15h6a2 2 0 0 1 2 2v0a2 2 "
                        "0 0 1 -2 2h-6a2 2 0 0 1 -2 -2v0a2 2 0 0 1 2 -2z")},
        {QStringLiteral("crm"),
         QStringLiteral("M4 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0zM14 9a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM4.5 "
                        "14h7a3.5 3.5 0 0 1 3.5 3.5v0a3.5 3.5 0 0 1 -3.5 3.5h-7a3.5 3.5 0 0 1 -3.5 "
                        "-3.5v0a3.5 3.5 0 0 1 3.5 -3.5zM16.5 15h4a2.5 2.5 0 0 1 2.5 2.5v0a2.5 2.5 "
                        "0 0 1 -2.5 2.5h-4a2.5 2.5 0 0 1 -2.5 -2.5v0a2.5 2.5 0 0 1 2.5 -2.5z")},
        {QStringLiteral("dashboard"),
         QStringLiteral(
             "M5 3h4a2 2 0 0 1 2 2v6a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-6a2 2 0 0 1 2 -2zM15 3h4a2 "
             "2 0 0 1 2 2v2a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-2a2 2 0 0 1 2 -2zM5 15h4a2 2 0 0 1 "
             "2 2v2a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-2a2 2 0 0 1 2 -2zM15 11h4a2 2 0 0 1 2 2v6a2 "
             "2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-6a2 2 0 0 1 2 -2z")},
        {QStringLiteral("dev"),
         QStringLiteral("M8 6L2 12L8 18L9.5 16.5L5 12L9.5 7.5zM16 6L22 12L16 18L14.5 16.5L19 "
                        "12L14.5 7.5zM13 4L15 4.5L11 20L9 19.5z")},
        {QStringLiteral("developer"),
         QStringLiteral("M5 4h14a3 3 0 0 1 3 3v10a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-10a3 3 0 0 1 "
                        "3 -3zM5 6h14a1 1 0 0 1 1 1v10a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-10a1 1 "
                        "0 0 1 1 -1zM6 9L9 12L6 15L7.2 16.2L11.4 12L7.2 7.8zM13 14h4a1 1 0 0 1 1 "
                        "1v0a1 1 0 0 1 -1 1h-4a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("device"),
         QStringLiteral(
             "M9 2h6a3 3 0 0 1 3 3v14a3 3 0 0 1 -3 3h-6a3 3 0 0 1 -3 -3v-14a3 3 0 0 1 3 -3zM9 "
             "4h6a1 1 0 0 1 1 1v14a1 1 0 0 1 -1 1h-6a1 1 0 0 1 -1 -1v-14a1 1 0 0 1 1 -1zM11 17h2a1 "
             "1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("docs"),
         QStringLiteral("M5 2L14 2L19 7L19 22L5 22zM7 4L7 20L17 20L17 8L13 8L13 4z")},
        {QStringLiteral("draw"),
         QStringLiteral("M16 3L21 8L9 20L3 21L4 15zM15 6L18 9L17 10L14 7z")},
        {QStringLiteral("drive"),
         QStringLiteral("M5 9h14a3 3 0 0 1 3 3v5a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-5a3 3 0 0 1 3 "
                        "-3zM6 4L18 4L21 9L3 9zM15.5 14.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0z")},
        {QStringLiteral("drive_shared"),
         QStringLiteral("M5 9h14a3 3 0 0 1 3 3v5a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-5a3 3 0 0 1 3 "
                        "-3zM6 4L18 4L21 9L3 9zM15.5 14.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 "
                        "0zM5.5 14.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0z")},
        {QStringLiteral("feedback"),
         QStringLiteral(
             "M7 3h10a5 5 0 0 1 5 5v5a5 5 0 0 1 -5 5h-10a5 5 0 0 1 -5 -5v-5a5 5 0 0 1 5 -5zM12 "
             "17L8 22L8 17zM6.5 10.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0zM10.5 10.5a1.5 1.5 0 1 0 "
             "3 0a1.5 1.5 0 1 0 -3 0zM14.5 10.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0z")},
        {QStringLiteral("flash"), QStringLiteral("M13 2L4 14L11 14L10 22L20 9L13 9z")},
        {QStringLiteral("git"),
         QStringLiteral(
             "M3 5a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM3 19a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM15 9a3 3 0 1 0 "
             "6 0a3 3 0 1 0 -6 0zM5 7h2v10h-2zM7 14L17 11L17.5 12.5L7.5 15.5z")},
        {QStringLiteral("hebergement"),
         QStringLiteral("M5 3h14a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 2h-14a2 2 0 0 1 -2 -2v-4a2 2 0 0 1 2 "
                        "-2zM5 5h14v4h-14zM5 13h14a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 2h-14a2 2 0 0 1 -2 "
                        "-2v-4a2 2 0 0 1 2 -2zM5 15h14v4h-14zM5.8 7a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 "
                        "1 0 -2.4 0zM5.8 17a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0 -2.4 0z")},
        {QStringLiteral("inventory"),
         QStringLiteral(
             "M12 2L21 6.5L21 17.5L12 22L3 17.5L3 6.5zM12 4.3L18.5 7.5L12 10.7L5.5 7.5z")},
        {QStringLiteral("invite"),
         QStringLiteral(
             "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0zM5.5 14h7a3.5 3.5 0 0 1 3.5 3.5v0a3.5 3.5 0 0 1 "
             "-3.5 3.5h-7a3.5 3.5 0 0 1 -3.5 -3.5v0a3.5 3.5 0 0 1 3.5 -3.5zM19 6h0a1 1 0 0 1 1 "
             "1v6a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-6a1 1 0 0 1 1 -1zM16 9h6a1 1 0 0 1 1 1v0a1 1 0 "
             "0 1 -1 1h-6a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("kanban"),
         QStringLiteral(
             "M5 3h14a3 3 0 0 1 3 3v12a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-12a3 3 0 0 1 3 -3zM5 "
             "5h14a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-12a1 1 0 0 1 1 -1zM7 7h1a1 "
             "1 0 0 1 1 1v8a1 1 0 0 1 -1 1h-1a1 1 0 0 1 -1 -1v-8a1 1 0 0 1 1 -1zM11.5 7h1a1 1 0 0 "
             "1 1 1v4a1 1 0 0 1 -1 1h-1a1 1 0 0 1 -1 -1v-4a1 1 0 0 1 1 -1zM16 7h1a1 1 0 0 1 1 "
             "1v6a1 1 0 0 1 -1 1h-1a1 1 0 0 1 -1 -1v-6a1 1 0 0 1 1 -1z")},
        {QStringLiteral("label"),
         QStringLiteral(
             "M3 3L12 3L21 12L12 21L3 12zM5.7 7.5a1.8 1.8 0 1 0 3.6 0a1.8 1.8 0 1 0 -3.6 0z")},
        {QStringLiteral("live"),
         QStringLiteral("M8.5 12a3.5 3.5 0 1 0 7 0a3.5 3.5 0 1 0 -7 0zM4 12a8 8 0 1 0 16 0a8 8 0 1 "
                        "0 -16 0zM5.8 12a6.2 6.2 0 1 0 12.4 0a6.2 6.2 0 1 0 -12.4 0z")},
        {QStringLiteral("mail"),
         QStringLiteral("M5 5h14a3 3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 "
                        "-3zM5 7h14a1 1 0 0 1 1 1v8a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-8a1 1 0 0 "
                        "1 1 -1zM4 7L12 13L20 7L20 9.5L12 15.5L4 9.5z")},
        {QStringLiteral("mail_client"),
         QStringLiteral("M5 5h14a3 3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 "
                        "-3zM5 7h14a1 1 0 0 1 1 1v8a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-8a1 1 0 0 "
                        "1 1 -1zM4 7L12 13L20 7L20 9.5L12 15.5L4 9.5z")},
        {QStringLiteral("mailbox"),
         QStringLiteral("M5 9h14a3 3 0 0 1 3 3v5a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-5a3 3 0 0 1 3 "
                        "-3zM5 3L19 3L21 9L3 9zM9 12h6a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-6a1 1 0 0 1 "
                        "-1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("mailer"), QStringLiteral("M2 11L22 3L16 21L12 14zM12 14L20 5L10.5 12.5z")},
        {QStringLiteral("notifications"),
         QStringLiteral("M12 4h0a7 7 0 0 1 7 7v0a7 7 0 0 1 -7 7h0a7 7 0 0 1 -7 -7v0a7 7 0 0 1 7 "
                        "-7zM5 14h14a2 2 0 0 1 2 2v0a2 2 0 0 1 -2 2h-14a2 2 0 0 1 -2 -2v0a2 2 0 0 "
                        "1 2 -2zM10 20a2 2 0 1 0 4 0a2 2 0 1 0 -4 0z")},
        {QStringLiteral("orders"),
         QStringLiteral("M3 4L6 4L8 15L19 15L21 7L7 7L6.5 5zM7.2 19a1.8 1.8 0 1 0 3.6 0a1.8 1.8 0 "
                        "1 0 -3.6 0zM16.2 19a1.8 1.8 0 1 0 3.6 0a1.8 1.8 0 1 0 -3.6 0z")},
        {QStringLiteral("pipeline"),
         QStringLiteral(
             "M4 4h16a2 2 0 0 1 2 2v0a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v0a2 2 0 0 1 2 -2zM7 "
             "10h10a2 2 0 0 1 2 2v0a2 2 0 0 1 -2 2h-10a2 2 0 0 1 -2 -2v0a2 2 0 0 1 2 -2zM10 16h4a2 "
             "2 0 0 1 2 2v0a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v0a2 2 0 0 1 2 -2z")},
        {QStringLiteral("publications"),
         QStringLiteral(
             "M6 3h12a3 3 0 0 1 3 3v12a3 3 0 0 1 -3 3h-12a3 3 0 0 1 -3 -3v-12a3 3 0 0 1 3 -3zM6 "
             "5h12a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-12a1 1 0 0 1 -1 -1v-12a1 1 0 0 1 1 -1zM7 "
             "6h10a1 1 0 0 1 1 1v3a1 1 0 0 1 -1 1h-10a1 1 0 0 1 -1 -1v-3a1 1 0 0 1 1 -1zM7 13h10a1 "
             "1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-10a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1zM7 17h6a1 1 0 0 1 "
             "1 1v0a1 1 0 0 1 -1 1h-6a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("reseaux"),
         QStringLiteral(
             "M3 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM15 6a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM15 18a3 3 0 1 "
             "0 6 0a3 3 0 1 0 -6 0zM8 11L16 6.5L17 8L9 12.5zM9 11.5L17 16L16 17.5L8 13z")},
        {QStringLiteral("roles"),
         QStringLiteral("M12 2L20 5L20 12L12 22L4 12L4 5zM12 5L17 7L17 11.5L12 18z")},
        {QStringLiteral("saas_ai_stats"),
         QStringLiteral("M4 14h2a1 1 0 0 1 1 1v5a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v-5a1 1 0 0 1 1 "
                        "-1zM11 9h2a1 1 0 0 1 1 1v10a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v-10a1 1 0 0 "
                        "1 1 -1zM18 4h2a1 1 0 0 1 1 1v15a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v-15a1 1 "
                        "0 0 1 1 -1zM5 3L6 5.5L8.5 6.5L6 7.5L5 10L4 7.5L1.5 6.5L4 5.5z")},
        {QStringLiteral("saas_app_mac"),
         QStringLiteral("M5 3h14a3 3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 "
                        "-3zM5 5h14a1 1 0 0 1 1 1v8a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-8a1 1 0 0 "
                        "1 1 -1zM8 19h8a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-8a1 1 0 0 1 -1 -1v0a1 1 0 "
                        "0 1 1 -1zM9.5 10a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0z")},
        {QStringLiteral("saas_developpement"),
         QStringLiteral("M8 6L2 12L8 18L9.5 16.5L5 12L9.5 7.5zM16 6L22 12L16 18L14.5 16.5L19 "
                        "12L14.5 7.5zM13 4L15 4.5L11 20L9 19.5z")},
        {QStringLiteral("saas_pannes"),
         QStringLiteral("M12 2L22 20L2 20zM12 8h0a1 1 0 0 1 1 1v4a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 "
                        "-1v-4a1 1 0 0 1 1 -1zM10.8 17a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0 -2.4 0z")},
        {QStringLiteral("saas_plan"),
         QStringLiteral("M5 5h14a3 3 0 0 1 3 3v8a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-8a3 3 0 0 1 3 "
                        "-3zM5 7h14a1 1 0 0 1 1 1v8a1 1 0 0 1 -1 1h-14a1 1 0 0 1 -1 -1v-8a1 1 0 0 "
                        "1 1 -1zM2 9h20v2.5h-20zM6 14h4a1 1 0 0 1 1 1v0a1 1 0 0 1 -1 1h-4a1 1 0 0 "
                        "1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("saas_tenant"),
         QStringLiteral("M4.5 8h5a1.5 1.5 0 0 1 1.5 1.5v11a1.5 1.5 0 0 1 -1.5 1.5h-5a1.5 1.5 0 0 1 "
                        "-1.5 -1.5v-11a1.5 1.5 0 0 1 1.5 -1.5zM14.5 3h5a1.5 1.5 0 0 1 1.5 "
                        "1.5v16a1.5 1.5 0 0 1 -1.5 1.5h-5a1.5 1.5 0 0 1 -1.5 -1.5v-16a1.5 1.5 0 0 "
                        "1 1.5 -1.5zM15 6h4v2h-4zM5 11h4v2h-4z")},
        {QStringLiteral("sav_widget"),
         QStringLiteral("M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0zM5 12a7 7 0 1 0 14 0a7 7 0 1 0 -14 "
                        "0zM5.5 10h0a1.5 1.5 0 0 1 1.5 1.5v3a1.5 1.5 0 0 1 -1.5 1.5h0a1.5 1.5 0 0 "
                        "1 -1.5 -1.5v-3a1.5 1.5 0 0 1 1.5 -1.5zM18.5 10h0a1.5 1.5 0 0 1 1.5 "
                        "1.5v3a1.5 1.5 0 0 1 -1.5 1.5h0a1.5 1.5 0 0 1 -1.5 -1.5v-3a1.5 1.5 0 0 1 "
                        "1.5 -1.5zM9.5 12a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0z")},
        {QStringLiteral("settings"),
         QStringLiteral("M4 12a8 8 0 1 0 16 0a8 8 0 1 0 -16 0zM6.5 12a5.5 5.5 0 1 0 11 0a5.5 5.5 0 "
                        "1 0 -11 0zM9 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM12 1h0a1 1 0 0 1 1 1v2a1 1 "
                        "0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-2a1 1 0 0 1 1 -1zM12 19h0a1 1 0 0 1 1 1v2a1 "
                        "1 0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-2a1 1 0 0 1 1 -1zM2 11h2a1 1 0 0 1 1 "
                        "1v0a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1zM20 11h2a1 1 0 0 1 "
                        "1 1v0a1 1 0 0 1 -1 1h-2a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("sheets"),
         QStringLiteral("M6 3h12a3 3 0 0 1 3 3v12a3 3 0 0 1 -3 3h-12a3 3 0 0 1 -3 -3v-12a3 3 0 0 1 "
                        "3 -3zM6 5h12a1 1 0 0 1 1 1v12a1 1 0 0 1 -1 1h-12a1 1 0 0 1 -1 -1v-12a1 1 "
                        "0 0 1 1 -1zM3 9h18v1.6h-18zM3 14.5h18v1.6h-18zM9 3h1.6v18h-1.6z")},
        {QStringLiteral("shop"),
         QStringLiteral(
             "M3 9L21 9L19 21L5 21zM8 9L8 6L12 2.5L16 6L16 9L14 9L14 6.8L12 4.8L10 6.8L10 9z")},
        {QStringLiteral("signature"),
         QStringLiteral("M3 17L8 7L11 14L14 9L16 14L21 12L21 14L15.5 16.5L14 13L11 18L8 11L5 "
                        "18zM3.8 20h16.4a0.8 0.8 0 0 1 0.8 0.8v0a0.8 0.8 0 0 1 -0.8 0.8h-16.4a0.8 "
                        "0.8 0 0 1 -0.8 -0.8v0a0.8 0.8 0 0 1 0.8 -0.8z")},
        {QStringLiteral("slides"),
         QStringLiteral("M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v-10a2 2 0 0 1 "
                        "2 -2zM4 5h16v10h-16zM10 7L15 10L10 13zM11 17h2v4h-2zM8 20h8a1 1 0 0 1 1 "
                        "1v0a1 1 0 0 1 -1 1h-8a1 1 0 0 1 -1 -1v0a1 1 0 0 1 1 -1z")},
        {QStringLiteral("stockage"),
         QStringLiteral("M6.5 3h11a2.5 2.5 0 0 1 2.5 2.5v0a2.5 2.5 0 0 1 -2.5 2.5h-11a2.5 2.5 0 0 "
                        "1 -2.5 -2.5v0a2.5 2.5 0 0 1 2.5 -2.5zM6.5 9.5h11a2.5 2.5 0 0 1 2.5 "
                        "2.5v0a2.5 2.5 0 0 1 -2.5 2.5h-11a2.5 2.5 0 0 1 -2.5 -2.5v0a2.5 2.5 0 0 1 "
                        "2.5 -2.5zM6.5 16h11a2.5 2.5 0 0 1 2.5 2.5v0a2.5 2.5 0 0 1 -2.5 "
                        "2.5h-11a2.5 2.5 0 0 1 -2.5 -2.5v0a2.5 2.5 0 0 1 2.5 -2.5z")},
        {QStringLiteral("studio"),
         QStringLiteral(
             "M2.5 12a9.5 9.5 0 1 0 19 0a9.5 9.5 0 1 0 -19 0zM6.5 9a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 "
             "0 -3 0zM10.5 7a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0zM14.5 9a1.5 1.5 0 1 0 3 0a1.5 "
             "1.5 0 1 0 -3 0zM11.5 16a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0z")},
        {QStringLiteral("users"),
         QStringLiteral(
             "M5 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0zM5.5 14h7a3.5 3.5 0 0 1 3.5 3.5v0a3.5 3.5 0 0 1 "
             "-3.5 3.5h-7a3.5 3.5 0 0 1 -3.5 -3.5v0a3.5 3.5 0 0 1 3.5 -3.5zM14 9a3 3 0 1 0 6 0a3 3 "
             "0 1 0 -6 0zM17.5 15h3a2.5 2.5 0 0 1 2.5 2.5v0a2.5 2.5 0 0 1 -2.5 2.5h-3a2.5 2.5 0 0 "
             "1 -2.5 -2.5v0a2.5 2.5 0 0 1 2.5 -2.5z")},
        {QStringLiteral("visio"),
         QStringLiteral("M5 6h8a3 3 0 0 1 3 3v6a3 3 0 0 1 -3 3h-8a3 3 0 0 1 -3 -3v-6a3 3 0 0 1 3 "
                        "-3zM17 10L22 7L22 17L17 14z")},
        {QStringLiteral("website"),
         QStringLiteral("M2.5 12a9.5 9.5 0 1 0 19 0a9.5 9.5 0 1 0 -19 0zM4.3 12a7.7 7.7 0 1 0 15.4 "
                        "0a7.7 7.7 0 1 0 -15.4 0zM3 11h18v1.8h-18zM11.2 2.5L12.8 2.5L12.8 "
                        "21.5L11.2 21.5zM7.8 12a4.2 4.2 0 1 0 8.4 0a4.2 4.2 0 1 0 -8.4 0zM9.4 "
                        "12a2.6 2.6 0 1 0 5.2 0a2.6 2.6 0 1 0 -5.2 0z")},
        {QStringLiteral("workspaces"),
         QStringLiteral("M5 3h4a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-4a2 2 0 0 1 2 "
                        "-2zM15 3h4a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 -2v-4a2 2 0 0 1 "
                        "2 -2zM15 5h4v4h-4zM5 13h4a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 2h-4a2 2 0 0 1 -2 "
                        "-2v-4a2 2 0 0 1 2 -2zM5 15h4v4h-4zM15 13h4a2 2 0 0 1 2 2v4a2 2 0 0 1 -2 "
                        "2h-4a2 2 0 0 1 -2 -2v-4a2 2 0 0 1 2 -2z")},
    };
    return table;
}
// Symbols of the design system (check marks, alerts, the cross), same artwork rules.
const std::map<QString, QString> &symbolTable()
{
    static const std::map<QString, QString> table{
        {QStringLiteral("check"), QStringLiteral("M4 12.5L6 10.5L10 14.5L18 6.5L20 8.5L10 18.5z")},
        {QStringLiteral("check_circle"),
         QStringLiteral("M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0zM7 12.5L8.5 11L11 13.5L15.5 9L17 "
                        "10.5L11 16.5z")},
        {QStringLiteral("chevron_left"),
         QStringLiteral("M15 4L16.5 5.5L10 12L16.5 18.5L15 20L7 12z")},
        {QStringLiteral("cross"),
         QStringLiteral("M5.5 4L12 10.5L18.5 4L20 5.5L13.5 12L20 18.5L18.5 20L12 13.5L5.5 20L4 "
                        "18.5L10.5 12L4 5.5z")},
        {QStringLiteral("exclamation"),
         QStringLiteral(
             "M12 4h0a1.5 1.5 0 0 1 1.5 1.5v8a1.5 1.5 0 0 1 -1.5 1.5h0a1.5 1.5 0 0 1 -1.5 "
             "-1.5v-8a1.5 1.5 0 0 1 1.5 -1.5zM10.2 19a1.8 1.8 0 1 0 3.6 0a1.8 1.8 0 1 0 -3.6 0z")},
        {QStringLiteral("exclamation_circle"),
         QStringLiteral("M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0zM12 6.5h0a1 1 0 0 1 1 1v5.5a1 1 "
                        "0 0 1 -1 1h0a1 1 0 0 1 -1 -1v-5.5a1 1 0 0 1 1 -1zM10.8 16.8a1.2 1.2 0 1 0 "
                        "2.4 0a1.2 1.2 0 1 0 -2.4 0z")},
        {QStringLiteral("exclamation_triangle"),
         QStringLiteral(
             "M12 2.5L22.5 20.5L1.5 20.5zM12 8.5h0a1 1 0 0 1 1 1v4.5a1 1 0 0 1 -1 1h0a1 1 0 0 1 -1 "
             "-1v-4.5a1 1 0 0 1 1 -1zM10.8 17.5a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0 -2.4 0z")},
        {QStringLiteral("info"),
         QStringLiteral(
             "M12 10h0a1.5 1.5 0 0 1 1.5 1.5v7a1.5 1.5 0 0 1 -1.5 1.5h0a1.5 1.5 0 0 1 -1.5 "
             "-1.5v-7a1.5 1.5 0 0 1 1.5 -1.5zM10.2 5.5a1.8 1.8 0 1 0 3.6 0a1.8 1.8 0 1 0 -3.6 0z")},
        {QStringLiteral("info_circle"),
         QStringLiteral("M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0zM12 10.5h0a1 1 0 0 1 1 1v5a1 1 0 "
                        "0 1 -1 1h0a1 1 0 0 1 -1 -1v-5a1 1 0 0 1 1 -1zM10.8 7.5a1.2 1.2 0 1 0 2.4 "
                        "0a1.2 1.2 0 1 0 -2.4 0z")},
        {QStringLiteral("wifi_slash"),
         QStringLiteral("M2.5 9L12 4.5L21.5 9L20 10.8L12 7L4 10.8zM6 12.5L12 9.7L18 12.5L16.5 "
                        "14.3L12 12.2L7.5 14.3zM10 18a2 2 0 1 0 4 0a2 2 0 1 0 -4 0zM3.5 2.5L21.5 "
                        "20.5L20.5 21.5L2.5 3.5z")},
    };
    return table;
}

QString symbolKey(BrivoSymbole s)
{
    switch (s) {
    case BrivoSymbole::Check: return QStringLiteral("check");
    case BrivoSymbole::CheckCercle: return QStringLiteral("check_circle");
    case BrivoSymbole::Exclamation: return QStringLiteral("exclamation");
    case BrivoSymbole::ExclamationTriangle: return QStringLiteral("exclamation_triangle");
    case BrivoSymbole::ExclamationCercle: return QStringLiteral("exclamation_circle");
    case BrivoSymbole::Info: return QStringLiteral("info");
    case BrivoSymbole::InfoCercle: return QStringLiteral("info_circle");
    case BrivoSymbole::Croix: return QStringLiteral("cross");
    case BrivoSymbole::WifiBarre: return QStringLiteral("wifi_slash");
    case BrivoSymbole::ChevronGauche: return QStringLiteral("chevron_left");
    }
    return QStringLiteral("cross");
}

void paintPath(QPainter &p, const QRectF &rect, const QString &data, const BrivoColor &color)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int px = std::max(1, int(std::ceil(std::max(rect.width(), rect.height()) * dpr)));
    p.drawImage(rect, BrivoIcon::render(data, px, color));
}

}  // namespace

BrivoIcon::BrivoIcon(QString name, double size, BrivoColor color, QWidget *parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    brivoSuivreCouleur(this, color_, [this](const BrivoColor &c) {
        color_ = c;
        update();
    });
}

QString BrivoIcon::path(const QString &name)
{
    const auto &table = iconTable();
    const auto it = table.find(name);
    return it != table.end() ? it->second : table.at(QStringLiteral("dashboard"));
}

std::optional<QString> BrivoIcon::find(const QString &name)
{
    const auto &table = iconTable();
    const auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

QStringList BrivoIcon::keys()
{
    QStringList out;
    for (const auto &entry : iconTable())
        out << entry.first;
    return out;
}

QString BrivoIcon::symbolPath(BrivoSymbole symbole) { return symbolTable().at(symbolKey(symbole)); }

int BrivoIcon::count() { return int(iconTable().size()); }

QByteArray BrivoIcon::svg(const QString &pathData)
{
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
               "<path fill-rule=\"evenodd\" clip-rule=\"evenodd\" d=\"%1\"/></svg>")
        .arg(pathData)
        .toUtf8();
}

QImage BrivoIcon::render(const QString &pathData, int size, const BrivoColor &color)
{
    static QCache<QString, QImage> cache(256);
    const QString key = QStringLiteral("%1|%2|%3").arg(pathData).arg(size).arg(color.argb32());
    if (const QImage *hit = cache.object(key))
        return *hit;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svg(pathData));
        renderer.render(&p, QRectF(0, 0, size, size));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color.qcolor());
    }
    cache.insert(key, new QImage(img));
    return img;
}

void BrivoIcon::paint(QPainter &p, const QRectF &rect, const QString &name, const BrivoColor &color)
{
    paintPath(p, rect, path(name), color);
}

void BrivoIcon::paintSymbol(QPainter &p, const QRectF &rect, BrivoSymbole symbole,
                            const BrivoColor &color)
{
    paintPath(p, rect, symbolPath(symbole), color);
}

QSize BrivoIcon::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void BrivoIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(0, 0, size_, size_), name_, color_);
}

BrivoSymbol::BrivoSymbol(BrivoSymbole symbole, double size, BrivoColor color, QWidget *parent)
    : QWidget(parent), symbole_(symbole), size_(size), color_(color)
{
    setFixedSize(sizeHint());
    brivoSuivreCouleur(this, color_, [this](const BrivoColor &c) {
        color_ = c;
        update();
    });
}

void BrivoSymbol::setColor(const BrivoColor &color)
{
    color_ = color;
    update();
}

QSize BrivoSymbol::sizeHint() const { return QSize(int(std::ceil(size_)), int(std::ceil(size_))); }

void BrivoSymbol::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BrivoIcon::paintSymbol(p, QRectF(0, 0, size_, size_), symbole_, color_);
}

}  // namespace brivo

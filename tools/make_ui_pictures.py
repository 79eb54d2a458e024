#!/usr/bin/env python3
"""Writes the program's own picture set: the command and button pictures
(resources/images/ui, 24-unit grid) and the drawer thumbnails of the component
types that have none of their own yet (resources/components/thumbs, 48-unit
grid), and the resource lists that carry them.

Command pictures are line drawings: one ink colour (#4D4D4D, which the
program swaps for the colour a button needs), stroke 1.6 with round ends, and
the one accent colour #FE4066 for the part that tells the command apart.
Thumbnails follow the catalogue's older ones: white faces, #666666 lines and
the selection colour #41C7DB as accent.

Run it again after changing a picture here:  python3 tools/make_ui_pictures.py
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INK = "#4D4D4D"
ACC = "#FE4066"

A = f'stroke="{ACC}"'  # accent stroke
F = f'fill="{INK}" stroke="none"'  # ink fill
FA = f'fill="{ACC}" stroke="none"'  # accent fill

# name -> body on the 24 grid (inherits: no fill, ink stroke 1.6, round)
ICONS = {
    # files and projects
    "new": f'<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4"/><path d="M12 11v6M9 14h6" {A}/>',
    "open": f'<path d="M3 6h6l2 2h9v11H3z"/><path d="M3 11h17" {A}/>',
    "recent_clean": f'<path d="M5 7h14M9 7V4h6v3M7 7l1 13h8l1-13"/><path d="M10 11v6M14 11v6" {A}/>',
    "history": f'<path d="M4 12a8 8 0 1 0 2.3-5.6"/><path d="M4 4v4h4"/><path d="M12 8v4l3 2" {A}/>',
    "save": f'<path d="M4 4h13l3 3v13H4z"/><path d="M8 4v5h7V4"/><rect x="7" y="13" width="10" height="7" {A}/>',
    "saveas": f'<path d="M4 4h13l3 3v5M4 4v16h8"/><path d="M8 4v5h7V4"/><path d="M14 21l1-3 5-5 2 2-5 5z" {A}/>',
    "close": f'<path d="M6 6l12 12M18 6L6 18"/>',
    "template_upload": f'<path d="M4 14v6h16v-6"/><path d="M12 16V4M7 9l5-5 5 5" {A}/>',
    "sample_upload": f'<rect x="4" y="4" width="16" height="16" rx="2"/><path d="M12 16V8M8 12l4-4 4 4" {A}/>',
    "import_design": f'<path d="M12 3l8 5v8l-8 5-8-5V8z"/><path d="M12 8v8M9 13l3 3 3-3" {A}/>',
    "sample": f'<path d="M4 5c3-1 5-1 8 1v14c-3-2-5-2-8-1z"/><path d="M20 5c-3-1-5-1-8 1v14c3-2 5-2 8-1z" {A}/>',
    # clipboard and components
    "cut": f'<circle cx="7" cy="17" r="3"/><circle cx="17" cy="17" r="3"/><path d="M9 15L17 3M15 15L7 3" {A}/>',
    "clone": f'<rect x="3" y="3" width="12" height="12" rx="1"/><rect x="9" y="9" width="12" height="12" rx="1" {A}/>',
    "copy": f'<rect x="8" y="8" width="12" height="12" rx="1"/><path d="M16 8V4H4v12h4" {A}/>',
    "paste": f'<path d="M9 4H5v17h14V4h-4"/><rect x="9" y="2.5" width="6" height="3" rx="1"/><path d="M9 12h6M9 16h4" {A}/>',
    "paste_style": f'<path d="M9 4H5v17h5M15 4h4v5"/><rect x="9" y="2.5" width="6" height="3" rx="1"/><path d="M13 13h8v4h-8zM17 17v4" {A}/>',
    "delete": f'<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14"/><path d="M10 11v6M14 11v6" {A}/>',
    "select_all": f'<rect x="3" y="3" width="18" height="18" rx="1" stroke-dasharray="3 2.4"/><path d="M8 12l3 3 5-6" {A}/>',
    "bring_front": f'<rect x="3" y="10" width="11" height="11"/><rect x="10" y="3" width="11" height="11" {A} fill="#FFFFFF"/>',
    "send_back": f'<rect x="10" y="3" width="11" height="11" {A}/><rect x="3" y="10" width="11" height="11" fill="#FFFFFF"/>',
    "bring_forward": f'<rect x="3" y="10" width="11" height="11"/><rect x="10" y="3" width="11" height="11" fill="#FFFFFF"/><path d="M15.5 11V6M13 8.5l2.5-2.5 2.5 2.5" {A}/>',
    "send_backward": f'<rect x="10" y="3" width="11" height="11"/><rect x="3" y="10" width="11" height="11" fill="#FFFFFF"/><path d="M8.5 13v5M6 15.5l2.5 2.5 2.5-2.5" {A}/>',
    "lock": f'<rect x="5" y="11" width="14" height="10" rx="1"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/><path d="M12 15v2" {A}/>',
    "unlock": f'<rect x="5" y="11" width="14" height="10" rx="1"/><path d="M8 11V7a4 4 0 0 1 7.5-2"/><path d="M12 15v2" {A}/>',
    "unlock_all": f'<rect x="3" y="12" width="11" height="9" rx="1"/><path d="M5.5 12V9a3 3 0 0 1 5.5-1.5"/><path d="M12 8V6a3 3 0 0 1 6-1M10 12h9v7h-5" {A}/>',
    "size_lock": f'<rect x="3" y="3" width="18" height="18" rx="1" stroke-dasharray="3 2.4"/><rect x="8" y="12" width="8" height="6" {A}/><path d="M10 12v-2a2 2 0 0 1 4 0v2" {A}/>',
    "remark": f'<path d="M4 5h16v11h-9l-5 4v-4H4z"/><path d="M8 9h8M8 12h5" {A}/>',
    "handoff": f'<path d="M7 18a4 4 0 0 1-.5-8A6 6 0 0 1 18 9a4.5 4.5 0 0 1-1 9"/><path d="M12 20v-8M9 15l3-3 3 3" {A}/>',
    "favorite": f'<path d="M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8l-5.4 2.9 1.1-6.1-4.5-4.2 6.1-.8z" {A}/>',
    "copy_bitmap": f'<rect x="7" y="7" width="14" height="14" rx="1"/><path d="M7 18l4-4 3 3 2-2 5 5" {A}/><path d="M17 7V3H3v14h4"/>',
    "save_image": f'<rect x="3" y="3" width="18" height="14" rx="1"/><path d="M3 14l5-5 4 4 3-3 6 6"/><path d="M12 15v7M9 19l3 3 3-3" {A}/>',
    "to_popup": f'<rect x="3" y="5" width="18" height="15" rx="1"/><path d="M3 9h18"/><rect x="8" y="12" width="8" height="5" {A}/>',
    "to_image": f'<rect x="3" y="4" width="18" height="16" rx="1"/><circle cx="8.5" cy="9" r="1.8" {A}/><path d="M3 17l6-5 4 3 3-2 5 4" {A}/>',
    "to_repeater": f'<rect x="3" y="4" width="18" height="5" rx="1"/><rect x="3" y="11" width="18" height="4" rx="1" {A}/><rect x="3" y="17" width="18" height="4" rx="1" {A}/>',
    "crop_image": f'<path d="M6 2v16h16"/><path d="M2 6h16v16" {A}/>',
    "slice": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M12 3v18M3 12h18" {A} stroke-dasharray="2.5 2"/>',
    "fit_width": f'<path d="M3 4v16M21 4v16"/><path d="M6 12h12M9 9l-3 3 3 3M15 9l3 3-3 3" {A}/>',
    "fit_height": f'<path d="M4 3h16M4 21h16"/><path d="M12 6v12M9 9l3-3 3 3M9 15l3 3 3-3" {A}/>',
    "actual_size": f'<rect x="2" y="4" width="20" height="16" rx="1"/><path d="M7 9l2-1v8M17 9l2-1v8" {A}/><path d="M12.5 10v.1M12.5 14v.1" {A} stroke-width="2"/>',
    "insert_picture": f'<path d="M14 4H3v16h18v-8"/><path d="M3 17l5-5 4 4 3-3 6 6"/><path d="M19 2v7M15.5 5.5h7" {A}/>',
    "master": f'<path d="M12 2l4 4-4 4-4-4zM6 8l4 4-4 4-4-4zM18 8l4 4-4 4-4-4zM12 14l4 4-4 4-4-4z"/><path d="M12 6v.1" {A} stroke-width="2.5"/>',
    "unmaster": f'<path d="M12 2l4 4-4 4-4-4zM6 8l4 4-4 4-4-4zM18 8l4 4-4 4-4-4zM12 14l4 4-4 4-4-4z"/><path d="M3 21L21 3" {A}/>',
    "fragment_export": f'<path d="M12 3l8 4v9l-8 4-8-4V7z"/><path d="M12 12v11M9 20l3 3 3-3" {A}/>',
    "fragment_import": f'<path d="M12 3l8 4v9l-8 4-8-4V7z"/><path d="M12 1v11M9 9l3 3 3-3" {A}/>',
    "format_painter": f'<rect x="4" y="3" width="14" height="6" rx="1"/><path d="M18 6h2v5h-8v3"/><rect x="10" y="14" width="4" height="7" rx="1" {A}/>',
    "autofit": f'<path d="M4 20L15 9"/><path d="M15 9l2 2"/><path d="M18 2v4M16 4h4M20 10v3M18.5 11.5h3M10 3v3M8.5 4.5h3" {A}/>',
    "replace": f'<circle cx="10" cy="10" r="6"/><path d="M14.5 14.5L21 21"/><path d="M7 9h6l-2-2M13 11H7l2 2" {A}/>',
    "group": f'<rect x="2.5" y="2.5" width="19" height="19" rx="1" stroke-dasharray="3 2.4"/><rect x="6" y="6" width="7" height="7" {A}/><rect x="11" y="11" width="7" height="7"/>',
    "ungroup": f'<rect x="3" y="3" width="8" height="8"/><rect x="13" y="13" width="8" height="8"/><path d="M14 4l6 6M20 4l-6 6" {A}/>',
    "edit_group": f'<rect x="2.5" y="2.5" width="19" height="19" rx="1" stroke-dasharray="3 2.4"/><rect x="6" y="6" width="7" height="7"/><path d="M11 19l1-3 5-5 2 2-5 5z" {A}/>',
    "undo": f'<path d="M9 5L4 10l5 5"/><path d="M4 10h10a6 6 0 0 1 0 12h-3" {A}/>',
    "redo": f'<path d="M15 5l5 5-5 5"/><path d="M20 10H10a6 6 0 0 0 0 12h3" {A}/>',
    # rulers and guides
    "ruler_pixel": f'<rect x="2" y="8" width="20" height="8" rx="1"/><path d="M6 8v3M10 8v4M14 8v3M18 8v4" {A}/>',
    "ruler_percent": f'<rect x="2" y="14" width="20" height="7" rx="1"/><path d="M6 14v2.5M10 14v2.5M14 14v2.5M18 14v2.5"/><path d="M9 11l6-8" {A}/><circle cx="9" cy="4" r="1.5" {A}/><circle cx="15" cy="10" r="1.5" {A}/>',
    "guide_delete": f'<path d="M2 12h20" stroke-dasharray="3 2.4"/><path d="M9 5l6 6M15 5l-6 6" {A}/>',
    "guide_delete_all": f'<path d="M2 16h20M8 2v20" stroke-dasharray="3 2.4"/><path d="M13 4l6 6M19 4l-6 6" {A}/>',
    "guide_show": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M3 9h18M15 3v18" {A} stroke-dasharray="2.5 2"/>',
    "ruler_show": f'<path d="M3 3h18v5H8v13H3z"/><path d="M8 3v2.5M12 3v2.5M16 3v2.5M3 12h2.5M3 16h2.5" {A}/>',
    "guide_lock": f'<path d="M2 7h20" stroke-dasharray="3 2.4"/><rect x="7" y="14" width="10" height="7" rx="1" {A}/><path d="M9.5 14v-2a2.5 2.5 0 0 1 5 0v2" {A}/>',
    # preview and output
    "preview": f'<path d="M7 4l13 8-13 8z" {A}/>',
    "mobile_preview": f'<rect x="6" y="2" width="12" height="20" rx="2"/><path d="M10 19h4"/><rect x="9" y="7" width="6" height="6" {A}/>',
    "export": f'<path d="M14 3H5v18h14v-7"/><path d="M11 13L21 3M15 3h6v6" {A}/>',
    "export_images": f'<rect x="3" y="4" width="18" height="13" rx="1"/><path d="M3 14l5-4 4 3 3-2 6 5"/><path d="M12 14v8M9 19l3 3 3-3" {A}/>',
    "export_html": f'<path d="M8 6l-6 6 6 6M16 6l6 6-6 6"/><path d="M14 4l-4 16" {A}/>',
    "export_app": f'<path d="M12 2l9 5v10l-9 5-9-5V7z"/><path d="M3 7l9 5 9-5M12 12v10" {A}/>',
    "export_tree": f'<rect x="9" y="2" width="6" height="5"/><rect x="2" y="17" width="6" height="5" {A}/><rect x="16" y="17" width="6" height="5" {A}/><path d="M12 7v5M5 17v-5h14v5"/>',
    "print": f'<path d="M6 9V3h12v6"/><rect x="3" y="9" width="18" height="8" rx="1"/><rect x="7" y="14" width="10" height="7" {A} fill="#FFFFFF"/>',
    "flowchart": f'<rect x="2" y="3" width="8" height="6" rx="1"/><rect x="14" y="15" width="8" height="6" rx="1"/><path d="M6 9v9h8" {A}/><path d="M11.5 15.5L14 18l-2.5 2.5" {A}/>',
    # cloud and team
    "cloud_sync": f'<path d="M7 19a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 10z"/><path d="M9 14a3 3 0 0 1 5.2-2M15 13a3 3 0 0 1-5.2 2M14.5 10v2h-2M9.5 17v-2h2" {A}/>',
    "share": f'<circle cx="18" cy="5" r="2.5"/><circle cx="6" cy="12" r="2.5"/><circle cx="18" cy="19" r="2.5"/><path d="M8.2 10.8l7.6-4.6M8.2 13.2l7.6 4.6" {A}/>',
    "cloud_open": f'<path d="M7 19a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 10z"/><path d="M9 17v-5h2.5l1 1H15v4z" {A}/>',
    "cloud_versions": f'<path d="M7 19a4.5 4.5 0 0 1-.6-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 10z"/><circle cx="12" cy="14" r="3" {A}/><path d="M12 12.5V14l1 1" {A}/>',
    "help": f'<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5" {A}/><path d="M12 17v.1" {A} stroke-width="2.2"/>',
    "login": f'<circle cx="10" cy="8" r="4"/><path d="M3 21a7 7 0 0 1 12-5"/><path d="M16 17h6M19 14l3 3-3 3" {A}/>',
    "team_new": f'<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0"/><path d="M19 7v8M15 11h8" {A}/>',
    "team_sync": f'<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 11-4.7"/><path d="M15 17a3 3 0 0 1 5.2-2M21 18a3 3 0 0 1-5.2 2M20.5 13v2h-2M15.5 22v-2h2" {A}/>',
    "revisions": f'<circle cx="6" cy="5" r="2.5"/><circle cx="6" cy="19" r="2.5"/><circle cx="18" cy="8" r="2.5" {A}/><path d="M6 7.5v9M18 10.5c0 4-6 3-11 7" {A}/>',
    "team": f'<circle cx="8" cy="8" r="3.5"/><path d="M2 20a6 6 0 0 1 12 0"/><circle cx="17" cy="9" r="2.8" {A}/><path d="M15 14a5 5 0 0 1 7 4.5" {A}/>',
    "team_projects": f'<path d="M3 6h6l2 2h10v12H3z"/><circle cx="15" cy="13" r="2" {A}/><path d="M11.5 19a3.5 3.5 0 0 1 7 0" {A}/>',
    "contributors": f'<circle cx="8" cy="8" r="3.5"/><path d="M2 20a6 6 0 0 1 12 0"/><path d="M15 7h7M15 11h7M17 15h5" {A}/>',
    "export_bl": f'<path d="M5 3h9l4 4v6M5 3v18h7"/><path d="M16 15v7M13 19l3 3 3-3" {A}/>',
    "to_team_file": f'<path d="M5 3h9l4 4v4M5 3v18h6"/><circle cx="17" cy="15" r="2.3" {A}/><path d="M13 22a4 4 0 0 1 8 0" {A}/>',
    "team_members": f'<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 10-5.5"/><circle cx="18" cy="17" r="2.2" {A}/><path d="M18 12.5v2M18 19.5v2M13.5 17h2M20.5 17h2" {A}/>',
    "design_system": f'<rect x="3" y="3" width="7" height="7" rx="1"/><rect x="14" y="3" width="7" height="7" rx="3.5" {A}/><rect x="3" y="14" width="7" height="7" rx="1" {A}/><path d="M17.5 14l4 7h-8z"/>',
    # help menu
    "check_update": f'<path d="M20 12a8 8 0 1 1-2.3-5.6"/><path d="M20 4v4h-4"/><path d="M12 8v7M9 12l3 3 3-3" {A}/>',
    "about": f'<circle cx="12" cy="12" r="9"/><path d="M12 11v6" {A}/><path d="M12 7.5v.1" {A} stroke-width="2.4"/>',
    "support": f'<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="4"/><path d="M5.6 5.6l3.6 3.6M18.4 5.6l-3.6 3.6M5.6 18.4l3.6-3.6M18.4 18.4l-3.6-3.6" {A}/>',
    "tutorial": f'<path d="M2 9l10-5 10 5-10 5z"/><path d="M6 11v5c3 3 9 3 12 0v-5M22 9v6" {A}/>',
    "blog": f'<path d="M5 3h10l4 4v14H5z"/><path d="M8 9h6M8 12h8"/><path d="M9 19l1-3 6-6 2 2-6 6z" {A}/>',
    "home": f'<path d="M3 11l9-8 9 8"/><path d="M5 9.5V21h14V9.5"/><path d="M10 21v-6h4v6" {A}/>',
    "chat": f'<path d="M3 10a7 6 0 1 1 4 5.5L3 17l1.5-3.5A6 6 0 0 1 3 10z"/><path d="M7.5 9.5v.1M11 9.5v.1M14.5 9.5v.1" {A} stroke-width="2.2"/>',
    "community": f'<rect x="3" y="3" width="18" height="18" rx="4"/><path d="M10 7l-2 10M16 7l-2 10M7 10h11M6 14h11" {A}/>',
    "social_page": f'<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M15 21v-8h3M15 13v-2.5A2.5 2.5 0 0 1 17.5 8H19M12 13h3" {A}/>',
    "network_profile": f'<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M8 10v7M12 17v-7M12 13a3 3 0 0 1 5 0v4" {A}/><path d="M8 7v.1" {A} stroke-width="2.2"/>',
    "shortcuts": f'<rect x="2" y="6" width="20" height="13" rx="2"/><path d="M6 10h.1M10 10h.1M14 10h.1M18 10h.1M6 14h.1M18 14h.1" stroke-width="2"/><path d="M9 15h6" {A}/>',
    "feedback": f'<path d="M4 5h16v11h-9l-5 4v-4H4z"/><path d="M12 8v4" {A}/><path d="M12 14v.1" {A} stroke-width="2.2"/>',
    "exit": f'<path d="M14 4H5v16h9"/><path d="M10 12h11M17 8l4 4-4 4" {A}/>',
    "settings": f'<circle cx="12" cy="12" r="3" {A}/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/><circle cx="12" cy="12" r="6.5"/>',
    "fullscreen": f'<path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/><rect x="8" y="8" width="8" height="8" {A}/>',
    "prop_window": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M14 3v18"/><path d="M16.5 8h2M16.5 12h2M16.5 16h2" {A}/>',
    # toolbar-only pictures
    "menu_down": f'<path d="M7 10l5 5 5-5" {A}/>',
    "sidebars": f'<rect x="2" y="4" width="20" height="16" rx="1"/><path d="M8 4v16M16 4v16"/><path d="M4 8h2M4 11h2M18 8h2M18 11h2" {A}/>',
    "user": f'<circle cx="12" cy="12" r="9.5"/><circle cx="12" cy="10" r="3.5" {A}/><path d="M5.7 18.5a7.5 7.5 0 0 1 12.6 0" {A}/>',
    "link_flags": f'<path d="M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1"/><path d="M14 10a4 4 0 0 0-6 0l-3 3a4 4 0 0 0 6 6l1-1" {A}/>',
    "group_background": f'<rect x="3" y="3" width="18" height="18" rx="1" stroke-dasharray="3 2.4"/><rect x="7" y="7" width="10" height="10" {FA} opacity="0.45"/>',
    "search": f'<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21" {A}/>',
    "expand_up": f'<path d="M6 15l6-6 6 6" {A}/>',
    "expand_down": f'<path d="M6 9l6 6 6-6" {A}/>',
    # library bar
    "lib_components": f'<rect x="3" y="3" width="8" height="8" rx="1"/><rect x="13" y="3" width="8" height="8" rx="1"/><rect x="3" y="13" width="8" height="8" rx="1"/><rect x="13" y="13" width="8" height="8" rx="4" {A}/>',
    "lib_icons": f'<path d="M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8l-5.4 2.9 1.1-6.1-4.5-4.2 6.1-.8z"/><circle cx="12" cy="12" r="2" {A}/>',
    "lib_masters": f'<path d="M12 2l4 4-4 4-4-4zM6 8l4 4-4 4-4-4zM18 8l4 4-4 4-4-4z"/><path d="M12 14l4 4-4 4-4-4z" {A}/>',
    "lib_mine": f'<path d="M4 4h16v17l-8-5-8 5z"/><path d="M9 10l2 2 4-4" {A}/>',
    # property area
    "prop_property": f'<path d="M4 6h16M4 12h16M4 18h16"/><circle cx="8" cy="6" r="2" {A} fill="#FFFFFF"/><circle cx="16" cy="12" r="2" {A} fill="#FFFFFF"/><circle cx="10" cy="18" r="2" {A} fill="#FFFFFF"/>',
    "prop_interaction": f'<path d="M13 2L5 13h6l-1 9 8-11h-6z" {A}/>',
    "prop_pagelink": f'<rect x="3" y="3" width="10" height="13" rx="1"/><path d="M8 21h13V8"/><path d="M11 13l7-7M14 6h4v4" {A}/>',
    "state_flag": f'<path d="M12 3l7 9-7 9-7-9z" {FA}/>',
    "state_flag_grey": f'<path d="M12 3l7 9-7 9-7-9z" fill="#C8C8C8" stroke="none"/>',
    "winClose_b_small": f'<path d="M7 7l10 10M17 7L7 17" stroke-width="2.2"/>',
    "link_back": f'<path d="M10 6l-6 6 6 6"/><path d="M4 12h12a4 4 0 0 1 4 4v3" {A}/>',
    "link_skip": f'<path d="M4 12h13M13 7l5 5-5 5"/><path d="M21 5v14" {A}/>',
    "link_new_page": f'<path d="M6 3h8l4 4v14H6z"/><path d="M12 11v6M9 14h6" {A}/>',
    "link_remove": f'<path d="M5 12h14" {A}/><circle cx="12" cy="12" r="9"/>',
    "plus_point": f'<path d="M12 5v14M5 12h14"/>',
    "minus_point": f'<path d="M5 12h14"/>',
    # property layout buttons
    "align_left": f'<path d="M4 3v18"/><rect x="7" y="6" width="13" height="4" {FA}/><rect x="7" y="14" width="8" height="4" {FA}/>',
    "align_center": f'<path d="M12 3v18"/><rect x="5" y="6" width="14" height="4" {FA}/><rect x="8" y="14" width="8" height="4" {FA}/>',
    "align_right": f'<path d="M20 3v18"/><rect x="4" y="6" width="13" height="4" {FA}/><rect x="9" y="14" width="8" height="4" {FA}/>',
    "align_top": f'<path d="M3 4h18"/><rect x="6" y="7" width="4" height="13" {FA}/><rect x="14" y="7" width="4" height="8" {FA}/>',
    "align_middle": f'<path d="M3 12h18"/><rect x="6" y="5" width="4" height="14" {FA}/><rect x="14" y="8" width="4" height="8" {FA}/>',
    "align_bottom": f'<path d="M3 20h18"/><rect x="6" y="4" width="4" height="13" {FA}/><rect x="14" y="9" width="4" height="8" {FA}/>',
    "space_hori": f'<path d="M3 4v16M21 4v16"/><rect x="6" y="7" width="4" height="10" {FA}/><rect x="14" y="7" width="4" height="10" {FA}/>',
    "space_vert": f'<path d="M4 3h16M4 21h16"/><rect x="7" y="6" width="10" height="4" {FA}/><rect x="7" y="14" width="10" height="4" {FA}/>',
    "hori_shrink": f'<rect x="3" y="6" width="8" height="4" {FA}/><rect x="3" y="14" width="8" height="4" {FA}/><path d="M13 3v18"/>',
    "hori_grow": f'<rect x="3" y="6" width="16" height="4" {FA}/><rect x="3" y="14" width="16" height="4" {FA}/><path d="M21 3v18"/>',
    "vert_shrink": f'<rect x="6" y="3" width="4" height="8" {FA}/><rect x="14" y="3" width="4" height="8" {FA}/><path d="M3 13h18"/>',
    "vert_grow": f'<rect x="6" y="3" width="4" height="16" {FA}/><rect x="14" y="3" width="4" height="16" {FA}/><path d="M3 21h18"/>',
    # start page
    "start_new": f'<rect x="3" y="3" width="18" height="18" rx="3"/><path d="M12 8v8M8 12h8" {A}/>',
    "start_open": f'<path d="M3 6h6l2 2h9v11H3z"/><path d="M12 17v-6M9 14l3-3 3 3" {A}/>',
    # keyboard commands, view and project panel
    "arrow_up": f'<path d="M12 20V4M6 10l6-6 6 6" {A}/>',
    "arrow_down": f'<path d="M12 4v16M6 14l6 6 6-6" {A}/>',
    "arrow_left": f'<path d="M20 12H4M10 6l-6 6 6 6" {A}/>',
    "arrow_right": f'<path d="M4 12h16M14 6l6 6-6 6" {A}/>',
    "snap_up": f'<path d="M3 3h18" stroke-dasharray="2.5 2"/><path d="M12 21V7M7 12l5-5 5 5" {A}/>',
    "snap_down": f'<path d="M3 21h18" stroke-dasharray="2.5 2"/><path d="M12 3v14M7 12l5 5 5-5" {A}/>',
    "snap_left": f'<path d="M3 3v18" stroke-dasharray="2.5 2"/><path d="M21 12H7M12 7l-5 5 5 5" {A}/>',
    "snap_right": f'<path d="M21 3v18" stroke-dasharray="2.5 2"/><path d="M3 12h14M12 7l5 5-5 5" {A}/>',
    "grow_up": f'<rect x="5" y="11" width="14" height="9"/><path d="M12 9V3M9 6l3-3 3 3" {A}/>',
    "grow_down": f'<rect x="5" y="4" width="14" height="9"/><path d="M12 15v6M9 18l3 3 3-3" {A}/>',
    "grow_left": f'<rect x="11" y="5" width="9" height="14"/><path d="M9 12H3M6 9l-3 3 3 3" {A}/>',
    "grow_right": f'<rect x="4" y="5" width="9" height="14"/><path d="M15 12h6M18 9l3 3-3 3" {A}/>',
    "size_large": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M9 15l6-6M11 9h4v4" {A}/>',
    "size_small": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M15 9l-6 6M9 11v4h4" {A}/>',
    "text_bold": f'<path d="M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z" {A} stroke-width="2"/>',
    "text_italic": f'<path d="M10 4h8M6 20h8M14 4l-4 16" {A} stroke-width="1.8"/>',
    "text_underline": f'<path d="M7 4v7a5 5 0 0 0 10 0V4"/><path d="M5 21h14" {A}/>',
    "text_input": f'<rect x="2" y="7" width="20" height="10" rx="1"/><path d="M7 9.5v5" {A}/>',
    "zoom_in": f'<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/><path d="M10.5 7.5v6M7.5 10.5h6" {A}/>',
    "zoom_out": f'<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/><path d="M7.5 10.5h6" {A}/>',
    "zoom_reset": f'<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/><path d="M9 8.5l1.5-1v6" {A}/>',
    "grid_show": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M9 3v18M15 3v18M3 9h18M3 15h18" {A}/>',
    "grid_snap": f'<path d="M3 9h18M3 15h18M9 3v18M15 3v18" stroke-dasharray="2 2"/><rect x="9" y="9" width="6" height="6" {FA}/>',
    "orientation": f'<rect x="3" y="9" width="14" height="10" rx="1.5"/><path d="M9 3h4a6 6 0 0 1 6 6v2M17 9l2 2 2-2" {A}/>',
    "project_panel": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M9 3v18"/><path d="M5 7h2M5 10h2M5 13h2" {A}/>',
    "switch_lib": f'<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M15 3v18"/><path d="M17 8h2M17 11h2M17 14h2" {A}/>',
    "print_all": f'<path d="M6 9V3h12v6"/><rect x="3" y="9" width="18" height="8" rx="1"/><path d="M7 14h10v7H7zM9 17h6" {A}/>',
    "mindmap": f'<circle cx="12" cy="12" r="3" {A}/><circle cx="4" cy="5" r="2"/><circle cx="20" cy="5" r="2"/><circle cx="4" cy="19" r="2"/><circle cx="20" cy="19" r="2"/><path d="M5.5 6.5L9.5 10M18.5 6.5L14.5 10M5.5 17.5l4-3.5M18.5 17.5l-4-3.5"/>',
    "unselect": f'<rect x="3" y="3" width="18" height="18" rx="1" stroke-dasharray="3 2.4"/><path d="M9 9l6 6M15 9l-6 6" {A}/>',
    "new_folder": f'<path d="M3 6h6l2 2h10v12H3z"/><path d="M12 11v6M9 14h6" {A}/>',
    "page_status": f'<path d="M3 12V4h8l10 10-7 7z"/><circle cx="7.5" cy="8.5" r="1.5" {FA}/>',
    "page_numbers": f'<path d="M9 4v16M15 4v16"/><path d="M4 9h16M4 15h16" {A}/>',
    "hide_node": f'<path d="M2 12c3-5 6-7 10-7s7 2 10 7c-3 5-6 7-10 7s-7-2-10-7z"/><circle cx="12" cy="12" r="3"/><path d="M4 20L20 4" {A}/>',
    "replay": f'<path d="M4 12a8 8 0 1 0 2.3-5.6"/><path d="M4 4v4h4"/><path d="M10 9v6l5-3z" {A}/>',
    "copy_text": f'<rect x="8" y="8" width="12" height="12" rx="1"/><path d="M16 8V4H4v12h4"/><path d="M11 11h6M14 11v6" {A}/>',
    "copy_selected_text": f'<rect x="3" y="6" width="18" height="12" rx="1" stroke-dasharray="3 2.4"/><path d="M8 9h8M12 9v6" {A}/>',
    "panel_hide": f'<path d="M12 6l-6 6 6 6M19 6l-6 6 6 6" {A}/>',
    # interaction commands
    "cmd_popup": f'<rect x="3" y="5" width="18" height="15" rx="1"/><path d="M3 9h18"/><rect x="8" y="12" width="8" height="5" {A}/>',
    "cmd_switch_stack": f'<rect x="6" y="3" width="15" height="12" rx="1"/><rect x="3" y="8" width="15" height="12" rx="1" fill="#FFFFFF" {A}/>',
    "cmd_hover": f'<path d="M6 3l12 8-5 1.5 3 6-2.5 1.2-3-6L6 17z" {A}/>',
    "cmd_visibility": f'<path d="M2 12c3-5 6-7 10-7s7 2 10 7c-3 5-6 7-10 7s-7-2-10-7z"/><circle cx="12" cy="12" r="3" {A}/>',
    "cmd_move": f'<path d="M12 3v18M3 12h18"/><path d="M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3" {A}/>',
    "cmd_rotate": f'<path d="M20 12a8 8 0 1 1-2.3-5.6"/><path d="M20 4v4h-4" {A}/>',
    "cmd_scale": f'<rect x="3" y="11" width="10" height="10"/><path d="M13 11l8-8M15 3h6v6" {A}/>',
    "cmd_resize": f'<rect x="3" y="3" width="18" height="18" rx="1" stroke-dasharray="3 2.4"/><rect x="3" y="3" width="10" height="10"/><path d="M15 15l5 5M20 16v4h-4" {A}/>',
    "cmd_set_text": f'<path d="M5 5h14M12 5v15" stroke-width="2"/><path d="M9 20h6" {A}/>',
    "cmd_set_color": f'<path d="M5 11l7-7 7 7-7 7z"/><path d="M19 15c1.5 2 1.5 4 0 4.5-1.5-.5-1.5-2.5 0-4.5z" {FA}/><path d="M3 21h11" {A}/>',
    "cmd_set_text_color": f'<path d="M6 17L12 4l6 13M8.5 12h7"/><path d="M4 21h16" {A} stroke-width="2.2"/>',
    "cmd_terminate": f'<circle cx="12" cy="12" r="9"/><rect x="8.5" y="8.5" width="7" height="7" {FA}/>',
    "cmd_scroll": f'<rect x="6" y="3" width="12" height="18" rx="6"/><path d="M12 7v4" {A}/>',
    "cmd_other": f'<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="2.5" {FA}/>',
    "sort": f'<path d="M4 6h10M4 12h7M4 18h4"/><path d="M18 4v16M15 17l3 3 3-3" {A}/>',
    "trash_show": f'<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14"/><path d="M9.5 14l2 2 3-4" {A}/>',
    # property pickers: text style and alignment, avatar kinds, shape kinds
    "bold_d": f'<path d="M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z" stroke-width="2.2"/>',
    "italics_d": f'<path d="M10 4h8M6 20h8M14 4l-4 16" stroke-width="2"/>',
    "underLine_d": f'<path d="M7 4v7a5 5 0 0 0 10 0V4" stroke-width="2"/><path d="M5 21h14" {A} stroke-width="2"/>',
    "deleteLine_d": f'<path d="M16 6.5C15 4.5 13.5 4 12 4c-2.5 0-4.5 1.3-4.5 3.5 0 4.5 9 3 9 8.5 0 2.2-2 4-4.5 4-1.8 0-3.5-.7-4.5-2.5" stroke-width="2"/><path d="M3 12h18" {A} stroke-width="2"/>',
    "textAlignLeft_d": f'<path d="M3 5h18M3 10h11M3 15h18M3 20h11" stroke-width="2"/>',
    "textalignCenter_d": f'<path d="M3 5h18M7 10h10M3 15h18M7 20h10" stroke-width="2"/>',
    "textAlignRight_d": f'<path d="M3 5h18M10 10h11M3 15h18M10 20h11" stroke-width="2"/>',
    "textAlignTop_d": f'<path d="M3 3h18" {A} stroke-width="2"/><path d="M7 8h10M9 12h6" stroke-width="2"/>',
    "textalignMiddle_d": f'<path d="M3 12h18" {A} stroke-width="2"/><path d="M7 7h10M7 17h10" stroke-width="2"/>',
    "textAlignBottom_d": f'<path d="M3 21h18" {A} stroke-width="2"/><path d="M9 12h6M7 16h10" stroke-width="2"/>',
    "avatar_contact": f'<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="12" cy="10.5" r="3"/><path d="M7 17a5 5 0 0 1 10 0"/>',
    "avatar_person": f'<circle cx="12" cy="7.5" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>',
    "avatar_user": f'<circle cx="12" cy="12" r="9.5"/><circle cx="12" cy="10" r="3.5"/><path d="M5.7 18.5a7.5 7.5 0 0 1 12.6 0"/>',
    "avatar_profile": f'<rect x="3" y="3" width="18" height="18" rx="9"/><path d="M8 16c0-3 8-3 8 0"/><circle cx="12" cy="10" r="2.5"/>',
    "avatar_doctor": f'<circle cx="12" cy="7.5" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/><path d="M12 15v5M9.5 17.5h5" {A}/>',
    "avatar_secret": f'<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/><path d="M7.5 7h9" {A} stroke-width="2.4"/>',
    "ellipse": f'<ellipse cx="12" cy="12" rx="9" ry="7"/>',
    "rectangle_d": f'<rect x="4" y="6" width="16" height="12"/>',
    "diamound": f'<path d="M12 3l9 9-9 9-9-9z"/>',
    "star": f'<path d="M12 3l2.7 5.6 6.1.8-4.5 4.2 1.1 6.1L12 16.8l-5.4 2.9 1.1-6.1-4.5-4.2 6.1-.8z"/>',
    "parallelogram": f'<path d="M8 6h13l-5 12H3z"/>',
    "triangle": f'<path d="M12 4l9 16H3z"/>',
    # the generic picture shown for a name the set lacks
    "missing": f'<rect x="4" y="4" width="16" height="16" rx="3" stroke-dasharray="3 2.4"/><circle cx="12" cy="12" r="2" {FA}/>',
}

UI_HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
           f'<g fill="none" stroke="{INK}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">')

# Drawer thumbnails (48 grid) of the types without a picture of their own.
L = 'stroke="#666666"'
C = "#41C7DB"
W = 'fill="#FFFFFF"'
N = 'fill="none"'


def txt(x, y, s, size=9, fill="#333333", anchor="middle"):
    return f'<text x="{x}" y="{y}" font-size="{size}" font-family="sans-serif" fill="{fill}" text-anchor="{anchor}">{s}</text>'


def lines(x, y0, n, w, gap=4, col="#999999"):
    return "".join(f'<rect x="{x}" y="{y0 + i * gap}" width="{w if i < n - 1 else w * 2 // 3}" height="2" fill="{col}"/>'
                   for i in range(n))


def phone(x, y, w, h):
    return f'<rect x="{x}.5" y="{y}.5" width="{w}" height="{h}" rx="4" {W} {L}/><rect x="{x + 3}" y="{y + 6}" width="{w - 5}" height="{h - 12}" fill="#F2F2F2"/>'


THUMBS = {
    "button": f'<rect x="4.5" y="16.5" width="39" height="15" rx="2" {W} {L}/>' + txt(24, 27, "Button"),
    "label": txt(24, 28, "Label", 13, "#333333"),
    "textarea": f'<rect x="6.5" y="8.5" width="35" height="31" {W} {L}/>' + lines(10, 13, 5, 24) + f'<rect x="37" y="10" width="3" height="10" fill="#CCCCCC"/>',
    "shape": f'<rect x="8.5" y="12.5" width="31" height="23" {W} {L}/>',
    "circle": f'<circle cx="24" cy="24" r="15.5" {W} {L}/>',
    "triangle": f'<path d="M24 9.5L40.5 38.5H7.5z" {W} {L}/>',
    "line": f'<path d="M6 24h36" {L} stroke-width="2"/>',
    "icon": f'<path d="M24 8l4.8 10 11 1.4-8 7.5 2 11L24 32.7 14.2 38l2-11-8-7.5 11-1.4z" fill="#666666"/>',
    "iconlabel": f'<path d="M12 16l2.4 5 5.5.7-4 3.8 1 5.5L12 28.3 7.1 31l1-5.5-4-3.8 5.5-.7z" fill="#666666"/>' + txt(34, 28, "Text", 9),
    "image": f'<rect x="6.5" y="10.5" width="35" height="27" {W} {L}/><path d="M7 37L41 11M7 11l34 26" stroke="#CCCCCC"/>',
    "textinput": f'<rect x="4.5" y="17.5" width="39" height="13" {W} {L}/><rect x="8" y="20" width="1" height="8" fill="#333333"/>' + txt(11, 27, "Text", 8, "#999999", "start"),
    "topfield": f'<rect x="4.5" y="8.5" width="39" height="9" {W} {L}/>' + lines(8, 12, 1, 20) + f'<rect x="4.5" y="20.5" width="39" height="19" fill="#F2F2F2" {L} stroke-dasharray="2 2"/>',
    "bottomfield": f'<rect x="4.5" y="8.5" width="39" height="19" fill="#F2F2F2" {L} stroke-dasharray="2 2"/><rect x="4.5" y="30.5" width="39" height="9" {W} {L}/>' + lines(8, 34, 1, 20),
    "checkbox": f'<rect x="6.5" y="18.5" width="11" height="11" {W} {L}/><path d="M8.5 24l3 3 5-6" stroke="{C}" stroke-width="2" {N}/>' + lines(21, 23, 1, 22, col="#666666"),
    "checkboxgroup": "".join(f'<rect x="6.5" y="{y}.5" width="9" height="9" {W} {L}/>' + lines(19, y + 4, 1, 20, col="#666666") for y in (7, 19, 31)) + f'<path d="M8 24l2.5 2.5 4-5" stroke="{C}" stroke-width="2" {N}/>',
    "labeltextinput": txt(3, 27, "Name", 7, "#333333", "start") + f'<rect x="22.5" y="17.5" width="22" height="13" {W} {L}/>',
    "radiobutton": f'<circle cx="12" cy="24" r="5.5" {W} {L}/><circle cx="12" cy="24" r="2.5" fill="{C}"/>' + lines(21, 23, 1, 22, col="#666666"),
    "radiobuttongroup": "".join(f'<circle cx="11" cy="{y}" r="4.5" {W} {L}/>' + lines(19, y - 1, 1, 20, col="#666666") for y in (11, 24, 37)) + f'<circle cx="11" cy="24" r="2" fill="{C}"/>',
    "combobox": f'<rect x="4.5" y="17.5" width="39" height="13" {W} {L}/><rect x="31.5" y="17.5" width="12" height="13" fill="#EEEEEE" {L}/><path d="M34 22.5h7l-3.5 4z" fill="#666666"/>',
    "form": f'<rect x="6.5" y="5.5" width="35" height="37" {W} {L}/>' + "".join(lines(10, y, 1, 9, col="#666666") + f'<rect x="22.5" y="{y - 3}.5" width="16" height="7" {W} stroke="#999999"/>' for y in (12, 22, 32)),
    "compositecombobox": f'<rect x="4.5" y="8.5" width="39" height="11" {W} {L}/><path d="M35 12.5h6l-3 3.5z" fill="#666666"/><rect x="4.5" y="21.5" width="39" height="19" {W} stroke="#999999"/>' + lines(8, 26, 3, 24),
    "svg": f'<path d="M10 34L24 10l14 24z" fill="{C}" opacity="0.5"/><circle cx="20" cy="28" r="8" {N} {L} stroke-width="2"/>' + txt(24, 44, "SVG", 8, "#666666"),
    "gif": f'<rect x="6.5" y="10.5" width="35" height="27" {W} {L}/><path d="M20 17v14l11-7z" fill="{C}"/>' + txt(37, 35, "GIF", 6, "#666666"),
    "iconbutton": f'<rect x="4.5" y="15.5" width="39" height="17" rx="2" {W} {L}/><path d="M13 19l1.6 3.3 3.6.5-2.6 2.5.6 3.6-3.2-1.7-3.2 1.7.6-3.6-2.6-2.5 3.6-.5z" fill="#666666"/>' + txt(30, 27, "OK", 8),
    "iconbuttoncommon": f'<rect x="4.5" y="15.5" width="39" height="17" rx="2" {W} {L}/><circle cx="13" cy="24" r="4" fill="#666666"/>' + txt(30, 27, "OK", 8),
    "iconbutton2": f'<rect x="4.5" y="15.5" width="39" height="17" rx="2" fill="{C}"/><path d="M13 19l1.6 3.3 3.6.5-2.6 2.5.6 3.6-3.2-1.7-3.2 1.7.6-3.6-2.6-2.5 3.6-.5z" fill="#FFFFFF"/>' + txt(30, 27, "OK", 8, "#FFFFFF"),
    "iconlabel2": f'<circle cx="12" cy="24" r="6" fill="{C}"/>' + txt(34, 28, "Text", 9),
    "hslider": f'<rect x="5" y="23" width="38" height="3" fill="#CCCCCC"/><rect x="5" y="23" width="16" height="3" fill="{C}"/><circle cx="21" cy="24.5" r="5" {W} {L}/>',
    "vslider": f'<rect x="22.5" y="5" width="3" height="38" fill="#CCCCCC"/><rect x="22.5" y="27" width="3" height="16" fill="{C}"/><circle cx="24" cy="27" r="5" {W} {L}/>',
    "modalscreen": f'<rect x="4" y="6" width="40" height="36" fill="#000000" opacity="0.45"/><rect x="12.5" y="16.5" width="23" height="15" {W} {L}/>',
    "avatarex2": f'<circle cx="24" cy="24" r="15.5" fill="#DDDDDD" {L}/><circle cx="24" cy="20" r="6" fill="#FFFFFF"/><path d="M13 34a12 12 0 0 1 22 0" fill="#FFFFFF"/>',
    "bigtitle": txt(24, 30, "Title", 16, "#333333"),
    "subtitle": txt(24, 28, "Subtitle", 10, "#666666"),
    "pagecontrol": f'<rect x="4.5" y="14.5" width="39" height="26" {W} {L}/><rect x="4.5" y="8.5" width="13" height="6" fill="{C}"/><rect x="17.5" y="8.5" width="13" height="6" {W} {L}/><rect x="30.5" y="8.5" width="13" height="6" {W} {L}/>',
    "pagecontrolex": f'<rect x="4.5" y="14.5" width="39" height="26" {W} {L}/><rect x="4.5" y="8.5" width="13" height="6" fill="{C}"/><rect x="17.5" y="8.5" width="13" height="6" {W} {L}/><rect x="30.5" y="8.5" width="13" height="6" {W} {L}/>',
    "iphone": phone(14, 4, 20, 40),
    "phone": phone(14, 4, 20, 40),
    "ipad": phone(8, 6, 32, 38),
    "tabletpc": phone(4, 10, 40, 28),
    "alarmicon": f'<circle cx="24" cy="24" r="11" fill="#ED5555"/>' + txt(24, 28, "3", 11, "#FFFFFF"),
    "alarmicon2": f'<circle cx="24" cy="24" r="11" fill="#ED5555"/>' + txt(24, 28, "3", 11, "#FFFFFF"),
    "arrow": f'<path d="M6 34L38 14" {L} stroke-width="2"/><path d="M40 13l-9 .5 4 6z" fill="#666666"/>',
    "graffiti": f'<path d="M6 32c5-14 9-16 12-8s6 8 9-2 7-10 9-2 3 6 6 4" {N} {L} stroke-width="2" stroke-linecap="round"/>',
    "webcam": f'<circle cx="24" cy="22" r="12.5" {W} {L}/><circle cx="24" cy="22" r="6" fill="#666666"/><circle cx="22" cy="20" r="1.5" fill="#FFFFFF"/><path d="M16 40h16" {L} stroke-width="2"/>',
    "columnchart": f'<path d="M6 6v36h36" {N} {L}/><rect x="11" y="24" width="6" height="17" fill="{C}"/><rect x="21" y="14" width="6" height="27" fill="{C}"/><rect x="31" y="20" width="6" height="21" fill="{C}"/>',
    "barchart": f'<path d="M6 6v36h36" {N} {L}/><rect x="7" y="10" width="20" height="6" fill="{C}"/><rect x="7" y="20" width="32" height="6" fill="{C}"/><rect x="7" y="30" width="14" height="6" fill="{C}"/>',
    "linechart": f'<path d="M6 6v36h36" {N} {L}/><path d="M8 34l9-10 8 6 14-16" {N} stroke="{C}" stroke-width="2"/>',
    "piechart": f'<circle cx="24" cy="24" r="16" fill="#DDDDDD"/><path d="M24 24V8a16 16 0 0 1 14 24z" fill="{C}"/>',
    "coverflow": f'<path d="M4 14l10 3v14l-10 3z" fill="#DDDDDD" {L}/><path d="M44 14l-10 3v14l10 3z" fill="#DDDDDD" {L}/><rect x="14.5" y="11.5" width="19" height="25" {W} {L}/><path d="M15 33l6-8 5 5 3-3 4 6" {N} stroke="{C}"/>',
    "popupmenu": f'<rect x="10.5" y="6.5" width="29" height="35" {W} {L}/>' + "".join(lines(14, y, 1, 20, col="#666666") for y in (12, 20, 28, 36)) + f'<rect x="11" y="17" width="28" height="7" fill="{C}" opacity="0.35"/>',
    "alertwindow": f'<rect x="6.5" y="10.5" width="35" height="27" rx="2" {W} {L}/><rect x="7" y="11" width="34" height="6" fill="#EEEEEE"/>' + lines(11, 21, 2, 24) + f'<rect x="28.5" y="30.5" width="10" height="5" fill="{C}"/>',
    "slidingdrawer": f'<rect x="4.5" y="6.5" width="39" height="35" {W} {L}/><rect x="5" y="7" width="16" height="34" fill="{C}" opacity="0.4"/><path d="M25 24h10M31 20l4 4-4 4" {N} {L} stroke-width="1.5"/>',
    "popuppanel": f'<rect x="4.5" y="6.5" width="39" height="35" fill="#EEEEEE" {L} stroke-dasharray="2 2"/><rect x="12.5" y="14.5" width="23" height="19" {W} {L}/><rect x="13" y="15" width="22" height="4" fill="{C}"/>',
    "hoverpanel": f'<rect x="12.5" y="14.5" width="23" height="19" {W} {L}/><path d="M30 28l6 12 2-5 5 2z" fill="#666666"/>',
    "imagecarousel": f'<rect x="4.5" y="8.5" width="39" height="29" {W} {L}/><path d="M5 34l10-10 8 7 6-5 14 10" {N} stroke="#CCCCCC"/><path d="M10 20l-3 3 3 3M38 20l3 3-3 3" {N} {L}/><circle cx="20" cy="33" r="1.5" fill="{C}"/><circle cx="24" cy="33" r="1.5" fill="#CCCCCC"/><circle cx="28" cy="33" r="1.5" fill="#CCCCCC"/>',
    "imageslider": f'<rect x="4.5" y="8.5" width="39" height="29" {W} {L}/><path d="M5 34l10-10 8 7 6-5 14 10" {N} stroke="#CCCCCC"/><path d="M10 20l-3 3 3 3M38 20l3 3-3 3" {N} {L}/>',
    "contentpanel": f'<rect x="4.5" y="6.5" width="39" height="35" {W} {L}/><rect x="9.5" y="11.5" width="29" height="25" fill="#F2F2F2" stroke="{C}" stroke-dasharray="3 2"/>',
    "scrollview": f'<rect x="4.5" y="6.5" width="39" height="35" {W} {L}/>' + lines(9, 12, 6, 24) + f'<rect x="38" y="9" width="3" height="13" fill="#999999"/>',
    "panel": f'<rect x="4.5" y="8.5" width="39" height="31" fill="#F2F2F2" {L}/>',
    "timer": f'<circle cx="24" cy="26" r="14.5" {W} {L}/><path d="M24 26V16M24 26l6 4" {N} stroke="{C}" stroke-width="2"/><rect x="21" y="6" width="6" height="4" fill="#666666"/>',
    "repeater": "".join(f'<rect x="5.5" y="{y}.5" width="37" height="9" {W} {L}/><rect x="8" y="{y + 3}" width="4" height="4" fill="{C}"/>' + lines(15, y + 4, 1, 20) for y in (6, 19, 32)),
    "repeateritem": f'<rect x="5.5" y="17.5" width="37" height="13" {W} stroke="{C}"/><rect x="9" y="21" width="6" height="6" fill="{C}"/>' + lines(18, 23, 1, 18),
    "scrollarea": f'<rect x="4.5" y="6.5" width="39" height="35" {W} {L}/><rect x="38" y="9" width="3" height="13" fill="#999999"/><rect x="8" y="37" width="14" height="2" fill="#999999"/>',
    "scrollviewport": f'<rect x="4.5" y="6.5" width="39" height="35" {W} {L}/><rect x="10.5" y="12.5" width="27" height="23" {N} stroke="{C}" stroke-dasharray="3 2"/>',
    "scrollviewcontentpanel": f'<rect x="8.5" y="4.5" width="31" height="39" fill="#F2F2F2" {L} stroke-dasharray="2 2"/>' + lines(12, 10, 7, 18),
    "imagebackground": f'<rect x="4.5" y="6.5" width="39" height="35" fill="#EEEEEE" {L}/><path d="M5 36l12-12 9 8 6-5 11 9" {N} stroke="#AAAAAA" stroke-width="1.5"/><circle cx="33" cy="16" r="4" fill="#CCCCCC"/>',
    "iconbar": "".join(f'<rect x="{x}.5" y="17.5" width="11" height="13" {W} {L}/><circle cx="{x + 6}" cy="24" r="2.5" fill="{C if x == 4 else "#666666"}"/>' for x in (4, 18, 32)),
    "stackpanel": f'<rect x="12.5" y="6.5" width="29" height="25" fill="#EEEEEE" {L}/><rect x="9.5" y="10.5" width="29" height="25" fill="#F6F6F6" {L}/><rect x="6.5" y="14.5" width="29" height="25" {W} {L}/>',
    "master": f'<path d="M24 6l7 7-7 7-7-7zM13 17l7 7-7 7-7-7zM35 17l7 7-7 7-7-7zM24 28l7 7-7 7-7-7z" fill="{C}" opacity="0.8"/>',
    "__group__": f'<rect x="5.5" y="5.5" width="37" height="37" {N} {L} stroke-dasharray="3 2"/><rect x="10.5" y="10.5" width="16" height="16" {W} {L}/><rect x="21.5" y="21.5" width="16" height="16" fill="{C}" opacity="0.6"/>',
    "canemptygroup": f'<rect x="5.5" y="5.5" width="37" height="37" {N} {L} stroke-dasharray="3 2"/><rect x="14.5" y="14.5" width="19" height="19" {N} stroke="#BBBBBB" stroke-dasharray="2 2"/>',
    "popuppanelcontent": f'<rect x="8.5" y="8.5" width="31" height="31" {W} {L}/><rect x="9" y="9" width="30" height="5" fill="{C}"/>' + lines(12, 19, 4, 20),
    "border": f'<rect x="5.5" y="8.5" width="37" height="31" {N} {L} stroke-width="3"/>',
}

THUMB_HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    ui_dir = os.path.join(ROOT, "resources", "images", "ui")
    for old in os.listdir(ui_dir) if os.path.isdir(ui_dir) else []:
        if old.endswith(".svg") and old[:-4] not in ICONS:
            os.remove(os.path.join(ui_dir, old))
    for name, body in ICONS.items():
        write(os.path.join(ui_dir, name + ".svg"), f"{UI_HEAD}{body}</g></svg>\n")
    thumb_dir = os.path.join(ROOT, "resources", "components", "thumbs", "drawn")
    for name, body in THUMBS.items():
        write(os.path.join(thumb_dir, name + ".svg"), f"{THUMB_HEAD}{body}</svg>\n")

    files = [f'    <file alias="Resource_images_{n}.svg">../../resources/images/ui/{n}.svg</file>' for n in ICONS]
    write(os.path.join(ROOT, "src", "resources", "UiPictures.qrc"),
          "<RCC>\n  <qresource prefix=\"/\">\n" + "\n".join(files) + "\n  </qresource>\n</RCC>\n")
    # Wireframe only: the sketch skin has no thumbnails of its own and the
    # drawer shows the wireframe ones for it.
    thumbs = [f'    <file alias="thumbs_wireframe_{n}.svg">../../../resources/components/thumbs/drawn/{n}.svg</file>'
              for n in THUMBS]
    write(os.path.join(ROOT, "src", "components", "core", "ComThumbResources.qrc"),
          "<RCC>\n  <qresource prefix=\"/\">\n" + "\n".join(thumbs) + "\n  </qresource>\n</RCC>\n")
    # Every name must be usable as a resource key as it stands.
    for n in list(ICONS) + list(THUMBS):
        assert re.fullmatch(r"[A-Za-z0-9_]+", n), n


if __name__ == "__main__":
    main()

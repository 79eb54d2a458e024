/*
 * The project documents that the export writes into index.html.
 *
 * Format (written by TBrimExportHtml, src/pbrimlake/export/UExportHtml.cpp):
 *
 *   <script id='ID' type='application/xml'>TEXT</script>
 *
 * one element per document, in the order of the project file, where the
 * marker "<!-- DATA -->" of the template stood:
 *   - ID "main": the project index (the file's "Main.blk", also stored as
 *     app/Main.xml): the page tree with every page's ID and title;
 *   - ID = a page's file name without folder and extension: the page
 *     document "BBX/ID.bbx", also stored as app/BBX/ID.xml.
 * The ID is written with &, <, >, ' and " as character references, so
 * getAttribute('id') and getElementById give it back as it was.
 *
 * TEXT is the document (UTF-8) with one reversible escape, so that no
 * document can end or change its script element ("</script" ends it, "<!--"
 * changes how the browser looks for the end). "<#" is the escape:
 *
 *   in the document        in TEXT
 *   "<#"                   "<##"
 *   "</" + "script"        "<#/" + "script"   (any letter case of "script")
 *   "<!--"                 "<#!--"
 *   carriage return        "<#r"   (a browser would turn it into a line feed)
 *   NUL                    "<#0"   (a browser would replace it)
 *
 * Everything else is copied as it is. Undo it with BrimData.unescape: each
 * "<#" followed by "#", "/" or "!" becomes "<" followed by that character
 * ("<##" gives "<#"), "<#r" a carriage return and "<#0" a NUL. The files
 * under app/ are not escaped.
 *
 * Beside it, js/config.js sets window.config, the viewer settings: one object
 * with the keys logo, background ("#RRGGBB"), shell, showControlPanel,
 * iOSGuide, alwaysShowLinks, hoverShowLinks, hoverShowRemarks, showComments,
 * showQRCode, hintLinks, scrollRemarks, isShowAllPageNode, isShowPreviewTools
 * and showRemarkFlag.
 */
(function (root) {
  'use strict';

  // The document text of an escaped script text.
  function unescape(text) {
    var out = '';
    var from = 0;
    for (;;) {
      var at = text.indexOf('<#', from);
      if (at < 0 || at + 2 >= text.length) {
        return out + text.substring(from);
      }
      var next = text.charAt(at + 2);
      if (next === '#' || next === '/' || next === '!') {
        out += text.substring(from, at) + '<' + next;
        from = at + 3;
      } else if (next === 'r' || next === '0') {
        out += text.substring(from, at) + (next === 'r' ? '\r' : '\0');
        from = at + 3;
      } else {
        // Never written by the export; kept as it is.
        out += text.substring(from, at + 2);
        from = at + 2;
      }
    }
  }

  // The text of the inlined document ID, unescaped; null when there is none.
  function documentText(id, doc) {
    doc = doc || root.document;
    var element = doc ? doc.getElementById(id) : null;
    if (!element || element.getAttribute('type') !== 'application/xml') {
      return null;
    }
    return unescape(element.textContent);
  }

  // The inlined document ID parsed as XML; null when it is missing or broken.
  function documentXml(id, doc) {
    var text = documentText(id, doc);
    if (text === null || typeof root.DOMParser === 'undefined') {
      return null;
    }
    // The project index starts with a byte order mark.
    var xml = new root.DOMParser().parseFromString(text.replace(/^\uFEFF/, ''), 'application/xml');
    return xml.getElementsByTagName('parsererror').length ? null : xml;
  }

  var api = { unescape: unescape, documentText: documentText, documentXml: documentXml };
  root.BrimData = api;
  if (typeof module !== 'undefined' && module.exports) {
    module.exports = api;
  }
})(typeof window !== 'undefined' ? window : this);

/* The offline player of an exported project. It reads the page documents
 * inlined into index.html and the picture manifest of app/manifest.js, both
 * present without any request, so it works from file:// with no network.
 * Project texts always reach the page as text, never as markup. */
(function () {
  'use strict';

  var cfg = window.config || {};
  var data = window.brimPlayerData || { pages: {} };
  var doc = document;

  // ------------------------------------------------------------ helpers
  function el(tag, cls, parent) {
    var e = doc.createElement(tag);
    if (cls) e.className = cls;
    if (parent) parent.appendChild(e);
    return e;
  }
  function fail(msg) {
    if (window.console && console.error) console.error('player: ' + msg);
  }
  function boolAttr(node, name, dflt) {
    var v = node.getAttribute(name);
    if (v === null || v === '') return dflt;
    return v.toLowerCase() === 'true';
  }
  function childElements(node, name) {
    var out = [];
    for (var c = node.firstElementChild; c; c = c.nextElementSibling)
      if (!name || c.tagName === name) out.push(c);
    return out;
  }
  function firstChild(node, name) {
    for (var c = node.firstElementChild; c; c = c.nextElementSibling)
      if (c.tagName === name) return c;
    return null;
  }
  function parseCoords(text) {
    var parts = String(text || '').split(/[(),]/).filter(function (s) { return s.trim() !== ''; });
    var n = parts.map(Number);
    if (n.length < 4 || n.some(function (v) { return !isFinite(v); })) return null;
    return { l: n[0], t: n[1], r: n[2], b: n[3] };
  }
  // A colour stored as a whole number (ARGB) to CSS.
  function cssColor(argb) {
    var v = Number(argb) >>> 0;
    var a = ((v >>> 24) & 255) / 255;
    return 'rgba(' + ((v >>> 16) & 255) + ',' + ((v >>> 8) & 255) + ',' + (v & 255) + ',' + a.toFixed(3) + ')';
  }
  function safeUrl(u) {
    try {
      var url = new URL(String(u), 'http://invalid.invalid/');
      if ((url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== 'invalid.invalid') return url.href;
    } catch (e) { /* not a URL */ }
    return null;
  }
  // The inlined documents, unescaped once by BrimData (js/data.js).
  function readInline(id) {
    var xml = window.BrimData ? BrimData.documentXml(id) : null;
    if (!xml && window.BrimData && BrimData.documentText(id) !== null) fail('the document "' + id + '" cannot be read');
    return xml;
  }

  // ------------------------------------------------------------ project
  var project = { name: '', pages: [], byId: {} };
  function readProject() {
    var main = readInline('main');
    if (!main) { fail('the project index is missing'); return; }
    var root = main.documentElement;
    project.name = root.getAttribute('name') || '';
    var pagesNode = firstChild(root, 'pages');
    function walk(node, depth, hiddenAbove) {
      childElements(node, 'page').forEach(function (p) {
        var info = {
          id: p.getAttribute('ID') || '',
          name: p.getAttribute('name') || '',
          folder: boolAttr(p, 'isfolder', false),
          hidden: hiddenAbove || !boolAttr(p, 'isshownode', true),
          depth: depth
        };
        project.pages.push(info);
        project.byId[info.id] = info;
        walk(p, depth + 1, info.hidden);
      });
    }
    if (pagesNode) walk(pagesNode, 0, false);
  }

  // ------------------------------------------------------------ page model
  // Interactions and links come from the page document; geometry and
  // pictures from the manifest.
  function readControls(xml) {
    var out = {};
    var all = xml.getElementsByTagName('control');
    for (var i = 0; i < all.length; i++) {
      var c = all[i];
      out[c.getAttribute('controlID')] = c;
    }
    return out;
  }
  function readParams(cmdNode) {
    var p = {};
    childElements(cmdNode, 'param').forEach(function (n) {
      var v = n.getAttribute('value');
      var t = n.getAttribute('varType');
      if (t === '11') v = String(v).toLowerCase() === 'true';
      else if ((t === '3' || t === '4' || t === '20') && v !== null && v !== '' && isFinite(Number(v))) v = Number(v);
      p[n.getAttribute('name')] = v;
    });
    return p;
  }
  function readEntries(ctrl) {
    var dataNode = firstChild(ctrl, 'interactiveData');
    if (!dataNode) return [];
    return childElements(dataNode, 'entry').map(function (en) {
      var area = firstChild(en, 'area');
      var events = firstChild(en, 'events');
      var entry = { area: area ? parseCoords(area.getAttribute('coords')) : null, events: [] };
      if (events) childElements(events, 'event').forEach(function (ev) {
        var e = { type: ev.getAttribute('eventType') || 'atClick', checked: boolAttr(ev, 'isChecked', false), behaviours: [] };
        childElements(ev, 'behaviour').forEach(function (bh) {
          var b = { checked: boolAttr(bh, 'isChecked', false), mode: bh.getAttribute('execMode') || 'emSequence', targets: [] };
          childElements(bh, 'target').forEach(function (tg) {
            var t = {
              id: tg.getAttribute('targetID') || '', checked: boolAttr(tg, 'isChecked', false),
              recovery: boolAttr(tg, 'isAutoRecovery', false), mode: tg.getAttribute('execMode') || 'emSequence',
              commands: [], shouldRecover: false
            };
            childElements(tg, 'command').forEach(function (cm) {
              t.commands.push({ name: cm.getAttribute('name') || '', checked: boolAttr(cm, 'isChecked', false), p: readParams(cm), rec: null });
            });
            b.targets.push(t);
          });
          if (b.targets.length) e.behaviours.push(b);
        });
        if (e.behaviours.length) entry.events.push(e);
      });
      return entry;
    });
  }
  function readLinks(ctrl) {
    var ln = firstChild(ctrl, 'links');
    if (!ln) return null;
    var links = {
      event: ln.getAttribute('eventType') || 'AtClick',
      animate: ln.getAttribute('animate') || 'AmNone',
      duration: Number(ln.getAttribute('animateDuration') || 500),
      items: []
    };
    childElements(ln, 'link').forEach(function (l) {
      var area = firstChild(l, 'area');
      var r = area ? parseCoords(area.getAttribute('coords')) : null;
      var target = l.getAttribute('targetPageID') || '';
      if (target && r && (r.l || r.t || r.r || r.b) && (l.getAttribute('linkType') || 'ltPageLink') === 'ltPageLink')
        links.items.push({ target: target, area: r });
    });
    return links.items.length ? links : null;
  }

  // ------------------------------------------------------------ views
  var ui = {};
  var state = { page: null, history: [], coms: {}, busy: {}, anims: [] };

  function buildChrome() {
    var body = doc.body;
    body.classList.add('brim-player');
    if (cfg.background) body.style.background = /^#[0-9a-fA-F]{6}$/.test(cfg.background) ? cfg.background : '';
    if (cfg.shell) body.setAttribute('data-shell', String(cfg.shell));
    if (cfg.alwaysShowLinks) body.classList.add('links-always');
    if (cfg.hoverShowLinks) body.classList.add('links-hover');
    if (!cfg.showComments) body.classList.add('comments-hidden');
    ui.root = el('div', 'brim-root', body);
    ui.panel = el('nav', 'brim-panel', ui.root);
    ui.panel.id = 'brim-panel';
    if (!cfg.showControlPanel) ui.panel.hidden = true;
    var title = el('div', 'brim-title', ui.panel);
    title.textContent = project.name;
    ui.tree = el('ul', 'brim-tree', ui.panel);
    project.pages.forEach(function (p) {
      if (p.hidden && !cfg.isShowAllPageNode) return;
      var li = el('li', p.folder ? 'folder' : 'page', ui.tree);
      li.style.paddingLeft = (8 + p.depth * 14) + 'px';
      li.textContent = p.name;
      li.setAttribute('data-page-id', p.id);
      if (!p.folder) li.addEventListener('click', function () { showPage(p.id, 'AmNone', 0, true); });
    });
    ui.main = el('div', 'brim-main', ui.root);
    ui.tools = el('div', 'brim-tools', ui.main);
    ui.tools.id = 'brim-tools';
    if (!cfg.isShowPreviewTools) ui.tools.hidden = true;
    [['back', '\u2190', function () { goBack(); }],
     ['home', '\u2302', function () { var f = firstPage(); if (f) showPage(f, 'AmNone', 0, true); }],
     ['prev', '\u2039', function () { stepPage(-1); }],
     ['next', '\u203a', function () { stepPage(1); }]].forEach(function (b) {
      var btn = el('button', 'tool-' + b[0], ui.tools);
      btn.type = 'button';
      btn.textContent = b[1];
      btn.title = b[0];
      btn.addEventListener('click', b[2]);
    });
    ui.pageName = el('span', 'brim-page-name', ui.tools);
    ui.stage = el('div', 'brim-stage', ui.main);
    ui.stage.id = 'brim-stage';
    ui.device = el('div', 'brim-device', ui.stage);
    ui.frame = el('img', 'brim-frame', ui.device);
    ui.frame.alt = '';
    ui.frame.hidden = true;
    ui.frame.addEventListener('error', function () {
      fail('the picture "' + ui.frame.getAttribute('src') + '" is missing');
      ui.frame.hidden = true;
    });
    ui.screen = el('div', 'brim-screen', ui.device);
    // What the shell draws over the page (the notch), in front of the screen.
    ui.frameOver = el('img', 'brim-frame-over', ui.device);
    ui.frameOver.alt = '';
    ui.frameOver.hidden = true;
    ui.frameOver.addEventListener('error', function () {
      fail('the picture "' + ui.frameOver.getAttribute('src') + '" is missing');
      ui.frameOver.hidden = true;
    });
  }
  // The device shell of the page, when it has one, around the screen area.
  function placeDevice(man) {
    var w = man ? man.w : 375, h = man ? man.h : 200;
    if (man && man.frame) {
      if (ui.frame.getAttribute('src') !== man.frame) ui.frame.src = man.frame;
      ui.frame.hidden = false;
      ui.device.style.width = man.fw + 'px';
      ui.device.style.height = man.fh + 'px';
      ui.screen.style.left = man.fx + 'px';
      ui.screen.style.top = man.fy + 'px';
      if (man.over) {
        if (ui.frameOver.getAttribute('src') !== man.over) ui.frameOver.src = man.over;
        ui.frameOver.hidden = false;
      } else {
        ui.frameOver.hidden = true;
      }
    } else {
      ui.frame.hidden = true;
      ui.frameOver.hidden = true;
      ui.device.style.width = w + 'px';
      ui.device.style.height = h + 'px';
      ui.screen.style.left = '0';
      ui.screen.style.top = '0';
    }
    ui.screen.style.width = w + 'px';
    ui.screen.style.height = h + 'px';
  }
  function visiblePages() {
    return project.pages.filter(function (p) { return !p.folder && (!p.hidden || cfg.isShowAllPageNode); });
  }
  function firstPage() { var v = visiblePages(); return v.length ? v[0].id : (project.pages[0] && project.pages[0].id); }
  function stepPage(d) {
    var v = visiblePages();
    var i = v.map(function (p) { return p.id; }).indexOf(state.page);
    var n = v[i + d];
    if (n) showPage(n.id, 'AmNone', 0, true);
  }

  // A visible stand-in for what cannot be shown.
  function placeholder(parent, text) {
    var ph = el('div', 'brim-missing', parent);
    ph.textContent = text;
    return ph;
  }

  function buildPage(pageId) {
    var info = project.byId[pageId];
    var man = data.pages && data.pages[pageId];
    var view = el('div', 'brim-page');
    view.setAttribute('data-page-id', pageId);
    if (!man) {
      view.style.width = '375px';
      view.style.height = '200px';
      placeholder(view, 'This page cannot be shown: ' + (info ? info.name : pageId));
      fail('no page data for "' + pageId + '"');
      return { view: view, coms: {} };
    }
    view.style.width = man.w + 'px';
    view.style.height = man.h + 'px';
    view.style.background = man.bg ? cssColor(man.bg) : '#fff';
    var xml = readInline(pageId);
    if (!xml) fail('the page document "' + pageId + '" is missing');
    var ctrls = xml ? readControls(xml) : {};
    var coms = {};
    (man.coms || []).forEach(function (m) {
      var parent = m.p && coms[m.p] ? coms[m.p].inner : view;
      var c = makeCom(m, parent, ctrls[m.id]);
      coms[m.id] = c;
    });
    Object.keys(coms).forEach(function (id) {
      if (coms[id].m.inc) includePage(coms[id], coms, view, [pageId]);
    });
    // A content panel shows its selected item only.
    Object.keys(coms).forEach(function (id) {
      var c = coms[id];
      if (c.m.kind === 'content') applyContent(c, coms);
    });
    return { view: view, coms: coms };
  }

  // A component that includes another page shows that page's components
  // inside itself and runs their interactions. Every inclusion gets its own
  // copies, named after the including component, and the interactions of a
  // copy act on the copies; a page on the way down is not included again.
  function includePage(host, coms, view, visited) {
    var pid = host.m.inc;
    if (visited.indexOf(pid) >= 0) return;
    var man = data.pages && data.pages[pid];
    if (!man) {
      var info = project.byId[pid];
      placeholder(host.inner, 'This page cannot be shown: ' + (info ? info.name : pid));
      fail('no page data for the included page "' + pid + '"');
      return;
    }
    var xml = readInline(pid);
    if (!xml) fail('the page document "' + pid + '" is missing');
    var ctrls = xml ? readControls(xml) : {};
    var prefix = host.m.id + '/';
    var own = {};
    (man.coms || []).forEach(function (m) { own[m.id] = true; });
    function copyId(id) { return own[id] ? prefix + id : id; }
    var added = [];
    var right = 0, bottom = 0;
    (man.coms || []).forEach(function (m0) {
      var m = {};
      Object.keys(m0).forEach(function (k) { m[k] = m0[k]; });
      m.id = prefix + m0.id;
      if (m0.p) m.p = copyId(m0.p);
      if (m0.items) m.items = m0.items.map(copyId);
      if (m0.content) m.content = copyId(m0.content);
      // Popup and hover panels open over the whole page, as on their own page.
      var parent = m0.p ? (coms[m.p] ? coms[m.p].inner : host.inner)
                        : (m.kind === 'popup' || m.kind === 'hover' ? view : host.inner);
      var c = makeCom(m, parent, ctrls[m0.id]);
      c.entries.forEach(function (en) { en.events.forEach(function (ev) { ev.behaviours.forEach(function (b) {
        b.targets.forEach(function (t) { t.id = copyId(t.id); });
      }); }); });
      coms[m.id] = c;
      added.push(c);
      if (!m0.p && parent === host.inner) {
        right = Math.max(right, m.x + m.w);
        bottom = Math.max(bottom, m.y + m.h);
      }
    });
    // A scrolling host scrolls over the included page too.
    if (host.m.kind === 'scroll') {
      host.inner.style.width = Math.max(host.m.cw || host.m.w, right) + 'px';
      host.inner.style.height = Math.max(host.m.ch || host.m.h, bottom) + 'px';
    }
    added.forEach(function (c) { if (c.m.inc) includePage(c, coms, view, visited.concat([pid])); });
  }

  function makeCom(m, parent, ctrl) {
    var box = el('div', 'com', parent);
    box.setAttribute('data-com-id', m.id);
    box.setAttribute('data-type', m.type || '');
    if (m.comment) box.classList.add('comment');
    var c = {
      m: m, box: box, inner: box, img: null,
      s: { x: m.x, y: m.y, w: m.w, h: m.h, sx: m.sx || 1, sy: m.sy || 1, r: m.r || 0, o: m.o === undefined ? 1 : m.o,
           shown: m.show !== false, text: m.text, color: m.color, textColor: m.textColor, sel: m.sel || 0 },
      entries: ctrl ? readEntries(ctrl) : [], links: ctrl ? readLinks(ctrl) : null
    };
    c.initOpacity = c.s.o;
    // An open popup lies at the page's origin: its content's position is a
    // page position.
    if (m.kind === 'popup' || m.kind === 'hover') { c.s.x = 0; c.s.y = 0; }
    if (m.img) {
      c.img = el('img', 'pic', box);
      c.img.alt = '';
      c.img.draggable = false;
      c.img.addEventListener('error', function () {
        fail('the picture "' + c.img.getAttribute('src') + '" is missing');
        c.img.hidden = true;
        placeholder(box, 'missing picture');
      });
      c.img.src = m.img;
    } else if (m.missing) {
      placeholder(box, 'missing picture');
      fail('no picture for the component "' + m.id + '"');
    }
    if (m.kind === 'input' || m.kind === 'textarea') {
      var inp = el(m.kind === 'textarea' ? 'textarea' : 'input', 'field', box);
      if (m.kind === 'input') inp.type = m.password ? 'password' : 'text';
      inp.value = m.text || '';
      if (m.font) {
        inp.style.fontSize = m.font.size + 'px';
        if (m.font.family) inp.style.fontFamily = m.font.family;
        inp.style.color = cssColor(m.textColor || 0xFF000000);
      }
      inp.addEventListener('input', function () { c.s.text = inp.value; });
      c.field = inp;
    }
    // Items slide in and out of a stack or content panel within its bounds.
    if (m.kind === 'content') box.style.overflow = 'hidden';
    if (m.kind === 'scroll') {
      c.inner = el('div', 'scroll-content', box);
      box.classList.add('scroll');
      c.inner.style.width = (m.cw || m.w) + 'px';
      c.inner.style.height = (m.ch || m.h) + 'px';
    }
    if (m.remark) {
      box.setAttribute('data-remark', '');
      if (cfg.hoverShowRemarks) box.title = m.remark;
      if (cfg.showRemarkFlag) el('span', 'remark-flag', box).textContent = '!';
    }
    if (c.links) c.links.items.forEach(function (l) {
      var hot = el('div', 'hot', box);
      hot.style.left = l.area.l + 'px';
      hot.style.top = l.area.t + 'px';
      hot.style.width = (l.area.r - l.area.l) + 'px';
      hot.style.height = (l.area.b - l.area.t) + 'px';
      l.hot = hot;
    });
    // A press held this long is a long press; on touch pages it takes the
    // place of the click that would follow.
    box.addEventListener('mousedown', function (ev) {
      if (ev.button !== 0 || ev.__brimPressed) return;
      ev.__brimPressed = true;
      var pt = localPoint(c, ev);
      clearTimeout(c.pressTimer);
      c.longPressed = false;
      c.pressTimer = setTimeout(function () {
        c.pressTimer = 0;
        c.longPressed = true;
        onComEvent(c, 'longpress', { clientX: 0, clientY: 0, brimPoint: pt, preventDefault: function () {} });
      }, 800);
    });
    box.addEventListener('mouseup', function () { clearTimeout(c.pressTimer); c.pressTimer = 0; });
    box.addEventListener('click', function (ev) {
      var man = data.pages && data.pages[state.page];
      if (c.longPressed && man && man.touch) { c.longPressed = false; return; }
      c.longPressed = false;
      onComEvent(c, 'click', ev);
    });
    box.addEventListener('dblclick', function (ev) { onComEvent(c, 'dblclick', ev); });
    box.addEventListener('contextmenu', function (ev) { onComEvent(c, 'contextmenu', ev); });
    box.addEventListener('mouseenter', function (ev) {
      onComEvent(c, 'mouseenter', ev);
      onComEvent(c, 'hovered', ev);
    });
    box.addEventListener('mouseleave', function (ev) {
      clearTimeout(c.pressTimer);
      c.pressTimer = 0;
      onComEvent(c, 'mouseleave', ev);
    });
    applyState(c);
    return c;
  }

  function lookOf(c) {
    var looks = c.m.looks || {};
    var s = c.s;
    var key = [];
    if (s.color !== c.m.color) key.push('color=' + s.color);
    if (s.textColor !== c.m.textColor) key.push('textColor=' + s.textColor);
    if (s.text !== c.m.text) key.push('text=' + s.text);
    var k = key.join('&');
    if (!k) return { src: c.m.img, html: false };
    if (looks[k]) return { src: looks[k], html: false };
    // Text without a picture of its own: the bare picture with the text on it.
    if (s.text !== c.m.text && looks.bare) return { src: looks.bare, html: true };
    return { src: c.m.img, html: false };
  }

  function applyState(c) {
    var s = c.s, b = c.box, m = c.m;
    b.style.left = s.x + 'px';
    b.style.top = s.y + 'px';
    b.style.width = s.w + 'px';
    b.style.height = s.h + 'px';
    // Scaling grows the box from its top-left corner (the position already
    // holds the scale's anchor); a rotation turns the scaled box about its
    // rotation centre, as the program's own runtime does.
    var cx = (m.rcx === undefined ? 0.5 : m.rcx) * s.w * s.sx, cy = (m.rcy === undefined ? 0.5 : m.rcy) * s.h * s.sy;
    b.style.transformOrigin = '0 0';
    var tf = '';
    if (s.r) tf += 'translate(' + cx + 'px,' + cy + 'px) rotate(' + s.r + 'deg) translate(' + (-cx) + 'px,' + (-cy) + 'px) ';
    if (s.sx !== 1 || s.sy !== 1) tf += 'scale(' + s.sx + ',' + s.sy + ')';
    b.style.transform = tf;
    b.style.opacity = String(s.o);
    b.style.visibility = s.shown ? '' : 'hidden';
    if (c.img) {
      var look = lookOf(c);
      if (c.img.getAttribute('src') !== look.src) c.img.src = look.src;
      // The picture keeps its drawn size while the box is resized.
      var fx = m.w ? s.w / m.w : 1, fy = m.h ? s.h / m.h : 1;
      c.img.style.left = (m.ix || 0) * fx + 'px';
      c.img.style.top = (m.iy || 0) * fy + 'px';
      c.img.style.width = (m.iw || m.w) * fx + 'px';
      c.img.style.height = (m.ih || m.h) * fy + 'px';
      if (look.html) {
        if (!c.textView) c.textView = el('div', 'text-view', c.box);
        c.textView.textContent = s.text;
        c.textView.style.color = cssColor(s.textColor || 0xFF000000);
        if (m.font) c.textView.style.fontSize = m.font.size + 'px';
        c.textView.hidden = false;
      } else if (c.textView) {
        c.textView.hidden = true;
      }
    }
  }

  // Switches a stack or content panel to another item with its animation
  // (none, push, slide, fade), as the program's own switch does.
  function switchContent(com, idx) {
    var items = com.m.items || [], old = com.s.sel, ani = Number(com.m.ani) || 0;
    var nk = state.coms[items[idx]], ok = state.coms[items[old]];
    com.s.sel = idx;
    if (com.switchRun) com.switchRun.anims.forEach(function (a) { a.stop(); });
    items.forEach(function (id) { var k = state.coms[id]; if (k) { k.s.x = k.m.x; k.s.y = k.m.y; k.s.o = k.initOpacity; } });
    if (!ani || !nk || !ok || old === idx) { applyContent(com, state.coms); return Promise.resolve(); }
    var run = com.switchRun = { anims: [] }, p = { AniInterpolation: 1, AniDuration: 200 };
    nk.s.shown = true;
    var jobs = [];
    if (ani === 3) {
      nk.s.o = 0;
      jobs.push(animate(run, nk, p, { o: nk.initOpacity }), animate(run, ok, p, { o: 0 }));
    } else {
      nk.s.x = nk.m.x + nk.m.w;
      jobs.push(animate(run, nk, p, { x: nk.m.x }));
      if (ani === 1) jobs.push(animate(run, ok, p, { x: ok.m.x - ok.m.w }));
    }
    applyState(nk);
    return Promise.all(jobs).then(function () {
      if (com.switchRun !== run) return;
      ok.s.x = ok.m.x; ok.s.o = ok.initOpacity;
      applyContent(com, state.coms);
    });
  }

  function applyContent(c, coms) {
    var kids = (c.m.items || []);
    kids.forEach(function (id, i) {
      var k = coms[id];
      if (k) { k.s.shown = i === c.s.sel; applyState(k); }
    });
  }

  // ------------------------------------------------------------ page switching
  var durations = { AmNone: 0, AmPushUp: 180, AmPushDown: 180, AmSlideUp: 180, AmSlideDown: 180, AmFade: 120,
                    AmPushLeft: 280, AmPushRight: 280, AmSlideLeft: 280, AmSlideRight: 280, AmIris: 280 };
  var reverse = { AmPushLeft: 'AmPushRight', AmPushRight: 'AmPushLeft', AmPushUp: 'AmPushDown', AmPushDown: 'AmPushUp',
                  AmSlideLeft: 'AmSlideRight', AmSlideRight: 'AmSlideLeft', AmSlideUp: 'AmSlideDown', AmSlideDown: 'AmSlideUp' };

  function showPage(pageId, ani, ms, remember, isBack) {
    if (!project.byId[pageId] && !(data.pages && data.pages[pageId])) {
      fail('the page "' + pageId + '" does not exist');
      var miss = placeholder(ui.stage, 'The page cannot be found.');
      miss.classList.add('page-missing');
      setTimeout(function () { if (miss.parentNode) miss.parentNode.removeChild(miss); }, 3000);
      return;
    }
    stopAll();
    var old = state.current;
    var pushed = remember && state.page && state.page !== pageId;
    if (pushed) state.history.push({ id: state.page, ani: ani });
    var built = buildPage(pageId);
    state.page = pageId;
    state.coms = built.coms;
    state.busy = {};
    state.current = built;
    placeDevice(data.pages && data.pages[pageId]);
    ui.screen.appendChild(built.view);
    var info = project.byId[pageId];
    ui.pageName.textContent = info ? info.name : '';
    doc.title = (info ? info.name + ' - ' : '') + project.name;
    // The browser's history follows the player's (its back button goes back
    // here too), and a reload comes back to the same page.
    var entry = { brimDepth: state.history.length, page: pageId, ani: ani || 'AmNone' };
    try {
      if (pushed) history.pushState(entry, '', '#p=' + encodeURIComponent(pageId));
      else history.replaceState(entry, '', '#p=' + encodeURIComponent(pageId));
    } catch (e) { /* not allowed here */ }
    var items = ui.tree.querySelectorAll('li');
    for (var i = 0; i < items.length; i++)
      items[i].classList.toggle('current', items[i].getAttribute('data-page-id') === pageId);
    playTransition(old ? old.view : null, built.view, ani || 'AmNone', ms);
    fireLoad(built.coms);
  }

  function playTransition(cur, tgt, ani, ms) {
    var T = (ms === undefined || ms === null ? durations[ani] || 0 : ms);
    var W = cur ? cur.offsetWidth : 0, H = cur ? cur.offsetHeight : 0;
    var landscape = H < W;
    if (ani === 'AmSlideUp' || ani === 'AmSlideDown' || ani === 'AmPushUp' || ani === 'AmPushDown') if (!landscape) T *= 1.5;
    if (ani === 'AmFade') { var area = W * H; T *= area <= 10000 ? 1 : area <= 250000 ? 1.5 : 2; }
    function done() { if (cur && cur.parentNode) cur.parentNode.removeChild(cur); tgt.style.transition = ''; tgt.style.transform = ''; tgt.style.opacity = ''; }
    if (!cur || !T || ani === 'AmNone' || ani === 'AmIris') { done(); return; }
    var start = { AmSlideLeft: [W, 0], AmPushLeft: [W, 0], AmSlideRight: [-W, 0], AmPushRight: [-W, 0],
                  AmSlideUp: [0, H], AmPushUp: [0, H], AmSlideDown: [0, -H], AmPushDown: [0, -H] }[ani];
    tgt.classList.add('entering');
    if (ani === 'AmFade') tgt.style.opacity = '0';
    else if (start) tgt.style.transform = 'translate(' + start[0] + 'px,' + start[1] + 'px)';
    void tgt.offsetWidth;
    tgt.style.transition = 'transform ' + T + 'ms linear, opacity ' + T + 'ms linear';
    tgt.style.transform = '';
    tgt.style.opacity = '';
    if (ani.indexOf('AmPush') === 0 && start) {
      cur.style.transition = 'transform ' + T + 'ms linear';
      cur.style.transform = 'translate(' + (-start[0]) + 'px,' + (-start[1]) + 'px)';
    }
    setTimeout(function () { tgt.classList.remove('entering'); done(); }, T + 20);
  }

  function goBack() {
    if (!state.history.length) return;
    // Our own entry in the browser's history: go back there, and let the
    // browser tell us (popstate).
    var hs = null;
    try { hs = history.state; } catch (e) { hs = null; }
    if (hs && hs.brimDepth === state.history.length && hs.page === state.page) { history.back(); return; }
    backTo(state.history.length - 1);
  }
  function backTo(depth) {
    var last = null;
    while (state.history.length > depth) last = state.history.pop();
    if (last) showPage(last.id, reverse[last.ani] || last.ani, undefined, false, true);
  }
  // The browser's back and forward buttons.
  function onPopState(ev) {
    var st = ev.state;
    if (!st || typeof st.brimDepth !== 'number' || !st.page) return;
    if (st.brimDepth < state.history.length) { backTo(st.brimDepth); return; }
    if (st.page === state.page) return;
    if (st.brimDepth > state.history.length) {
      state.history.push({ id: state.page, ani: st.ani });
      showPage(st.page, st.ani, undefined, false);
    } else {
      showPage(st.page, 'AmNone', 0, false);
    }
  }

  function followLink(c, link) {
    var ani = c.links.animate;
    if (link.target === 'command:back') { goBack(); return; }
    showPage(link.target, ani, ani === 'AmNone' ? 0 : undefined, true);
  }

  // ------------------------------------------------------------ events
  var domToLink = { click: 'AtClick', dblclick: 'AtDoubleClick', contextmenu: 'AtRightClick' };
  var domToEvent = { click: 'atClick', dblclick: 'atDoubleClick', contextmenu: 'atRightClick',
                     mouseenter: 'atMouseEnter', mouseleave: 'atMouseLeave', longpress: 'atLongPress',
                     hovered: 'atMouseHovered' };

  function localPoint(c, ev) {
    var r = c.box.getBoundingClientRect();
    var fx = c.s.w ? r.width / (c.s.w * c.s.sx) : 1, fy = c.s.h ? r.height / (c.s.h * c.s.sy) : 1;
    return { x: (ev.clientX - r.left) / (fx || 1) / c.s.sx, y: (ev.clientY - r.top) / (fy || 1) / c.s.sy };
  }
  function inArea(a, p) { return a && p.x >= a.l && p.x < a.r && p.y >= a.t && p.y < a.b; }

  function onComEvent(c, kind, ev) {
    // A page on its way out during a transition takes no input.
    if (ev.__brimHandled || state.coms[c.m.id] !== c) return;
    var hoverKind = kind === 'mouseenter' || kind === 'mouseleave' || kind === 'hovered';
    var p = hoverKind ? null : ev.brimPoint || localPoint(c, ev);
    if (c.links && domToLink[kind] === c.links.event && p) {
      for (var i = 0; i < c.links.items.length; i++) {
        if (inArea(c.links.items[i].area, p)) {
          ev.__brimHandled = true;
          if (kind === 'contextmenu') ev.preventDefault();
          followLink(c, c.links.items[i]);
          return;
        }
      }
    }
    var type = domToEvent[kind];
    for (var e = 0; e < c.entries.length; e++) {
      var entry = c.entries[e];
      if (p && !inArea(entry.area, p)) continue;
      var event = null;
      for (var k = 0; k < entry.events.length; k++)
        if (entry.events[k].checked && entry.events[k].type === type) { event = entry.events[k]; break; }
      if (!event) continue;
      if (!hoverKind) ev.__brimHandled = true;
      if (kind === 'contextmenu') ev.preventDefault();
      startBehaviour(c, event.behaviours[0], type);
      return;
    }
    if (kind === 'mouseleave') closeHoversOf(c);
    // External addresses open only for http and https, without a way back.
    if (kind === 'click' && c.m.url && !ev.__brimHandled) {
      ev.__brimHandled = true;
      var u = safeUrl(c.m.url);
      if (u) window.open(u, '_blank', 'noopener,noreferrer');
      else fail('the address of "' + c.m.id + '" is not http or https');
      return;
    }
    if (kind === 'click' && p && !ev.__brimHandled && m_isTop(c) && !c.field && cfg.hintLinks) hintLinks();
  }
  function m_isTop(c) { return !c.m.p; }
  function hintLinks() {
    ui.stage.classList.add('links-hint');
    setTimeout(function () { ui.stage.classList.remove('links-hint'); }, 600);
  }
  function fireLoad(coms) {
    Object.keys(coms).forEach(function (id) {
      var c = coms[id];
      c.entries.forEach(function (entry) {
        entry.events.forEach(function (ev) {
          if (ev.checked && ev.type === 'atLoad') startBehaviour(c, ev.behaviours[0], 'atLoad');
        });
      });
    });
  }

  // ------------------------------------------------------------ runtime
  function isBusy(id) { return !!state.busy[id]; }

  function startBehaviour(src, beh, type) {
    if (!beh || isBusy(src.m.id)) return;
    var targets = beh.targets.filter(function (t) { return t.checked && state.coms[t.id]; });
    if (targets.length !== beh.targets.filter(function (t) { return t.checked; }).length) {
      fail('a target of the interaction of "' + src.m.id + '" is not on the page');
      return;
    }
    for (var i = 0; i < targets.length; i++)
      if (isBusy(targets[i].id) && !hasTerminate(src, targets[i].id)) return;
    state.busy[src.m.id] = (state.busy[src.m.id] || 0) + 1;
    var run = { src: src, stopped: false, anims: [] };
    var jobs = targets.map(function (t) { return function () { return runTarget(run, t); }; });
    var all = beh.mode === 'emParallel' ? Promise.all(jobs.map(function (j) { return j(); })) : sequence(jobs);
    all.then(function () { release(src.m.id); }, function (e) { fail(String(e)); release(src.m.id); });
  }
  function release(id) { if (state.busy[id] && --state.busy[id] <= 0) delete state.busy[id]; }
  function hasTerminate(src, targetId) {
    return src.entries.some(function (en) { return en.events.some(function (ev) { return ev.behaviours.some(function (b) {
      return b.targets.some(function (t) { return t.id === targetId && t.commands.some(function (c) { return c.name === 'Terminate'; }); });
    }); }); });
  }
  function sequence(jobs) {
    return jobs.reduce(function (p, j) { return p.then(j); }, Promise.resolve());
  }

  function runTarget(run, t) {
    var com = state.coms[t.id];
    state.busy[t.id] = (state.busy[t.id] || 0) + 1;
    com.runBy = run;
    var recovery = t.recovery && t.shouldRecover;
    var cmds = t.commands.filter(function (c) { return c.checked; });
    var delays = cmds.map(function (c) { return Number(c.p.Delay) || 0; });
    var order = cmds.map(function (c, i) { return i; });
    // A recovery run in sequence plays backwards, each command taking the
    // delay of the one after it.
    var backwards = recovery && t.mode === 'emSequence';
    if (backwards) order.reverse();
    var jobs = order.map(function (i) {
      var delay = backwards ? delays[(i + 1) % delays.length] : delays[i];
      return function () { return runCommand(run, com, cmds[i], recovery, delay); };
    });
    var all = t.mode === 'emParallel' ? Promise.all(jobs.map(function (j) { return j(); })) : sequence(jobs);
    return all.then(function () {
      if (t.recovery) t.shouldRecover = !t.shouldRecover;
      release(t.id);
    });
  }

  function wait(ms, run) {
    return new Promise(function (resolve) {
      if (!(ms > 0)) { resolve(); return; }
      var id = setTimeout(resolve, ms);
      run.anims.push({ stop: function () { clearTimeout(id); resolve(); } });
    });
  }

  var curves = {
    1: function (t) { return t; },
    2: function (t) { return 1 - Math.sqrt(1 - t * t); },
    3: function (t) { var s = 1.70158; return t * t * ((s + 1) * t - s); },
    4: function (t) { return t === 0 || t === 1 ? t : -Math.pow(2, 10 * (t - 1)) * Math.sin((t - 1.1) * 5 * Math.PI); },
    5: function (t) { return 1 - bounceOut(1 - t); }
  };
  function bounceOut(t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
    if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
    t -= 2.625 / 2.75; return 7.5625 * t * t + 0.984375;
  }
  // Animates state properties of a component; resolves when done or stopped.
  function animate(run, com, p, to) {
    var curve = curves[p.AniInterpolation] || curves[1];
    var ease = p.AniInterpolationTypeOut ? function (t) { return 1 - curve(1 - t); } : curve;
    var dur = Math.max(Number(p.AniDuration) || 0, 1);
    var from = {};
    Object.keys(to).forEach(function (k) { from[k] = com.s[k]; });
    return new Promise(function (resolve) {
      var t0 = performance.now(), stopped = false, reversing = false;
      var handle = { stop: function () { stopped = true; resolve(); }, com: com, run: run };
      run.anims.push(handle);
      state.anims.push(handle);
      function frame(now) {
        if (stopped || state.current.coms !== state.coms || state.coms[com.m.id] !== com) { resolve(); return; }
        var f = Math.min(Math.max((now - t0) / dur, 0), 1);
        var e = ease(reversing ? 1 - f : f);
        Object.keys(to).forEach(function (k) { com.s[k] = from[k] + (to[k] - from[k]) * e; });
        applyState(com);
        if (f < 1) { requestAnimationFrame(frame); return; }
        if (p.AniAutoReverse && !reversing) { reversing = true; t0 = now; requestAnimationFrame(frame); return; }
        if (p.AniLoop) { reversing = false; t0 = now; requestAnimationFrame(frame); return; }
        resolve();
      }
      requestAnimationFrame(frame);
    });
  }
  function stopAll() {
    state.anims.forEach(function (a) { a.stop(); });
    state.anims = [];
  }

  var anchors = [[0, 0], [1, 0], [0, 1], [1, 1], [0.5, 0.5], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];
  var scaleAnchors = [[0.5, 0.5], [0, 0], [1, 0], [0, 1], [1, 1], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];

  function runCommand(run, com, cmd, recovery, delay) {
    var p = cmd.p;
    var animated = Number(p.AniInterpolation) !== 0;
    var s = com.s;
    var plan = null; // { to: {...}, begin, end, direct }
    var rec = cmd.rec;
    switch (cmd.name) {
    case 'Move': {
      var from = recovery && rec ? rec.from : (p.ValueFromCurrent === false ? { x: Number(p.FromX), y: Number(p.FromY) } : { x: s.x, y: s.y });
      var to;
      if (recovery && rec) to = rec.to;
      else {
        var mode = Number(p.MoveMode);
        if (mode === 0) to = { x: from.x + Number(p.ByX || 0), y: from.y + Number(p.ByY || 0) };
        else if (mode === 1) to = { x: Number(p.ToX), y: Number(p.ToY) };
        else if (mode === 2) to = { x: Number(p.MovePlaceHori) === 0 ? s.x - s.w : s.x + s.w, y: s.y };
        else to = { x: s.x, y: Number(p.MovePlaceVert) === 2 ? s.y - s.h : s.y + s.h };
        cmd.rec = { from: to, to: from };
      }
      s.x = from.x; s.y = from.y;
      plan = { to: { x: to.x, y: to.y } };
      break;
    }
    case 'Resize': {
      var d = Number(p.ResizeDirection) || 0, a = anchors[d] || anchors[0];
      var fw, fh, tw, th, fp, tp;
      if (recovery && rec) { fw = rec.fw; fh = rec.fh; tw = rec.tw; th = rec.th; fp = rec.fp; tp = rec.tp; }
      else {
        fw = p.ValueFromCurrent === false ? Number(p.FromWidth) : s.w;
        fh = p.ValueFromCurrent === false ? Number(p.FromHeight) : s.h;
        if (Number(p.ValueMode) === 1) { tw = Number(p.ToWidth); th = Number(p.ToHeight); }
        else { tw = fw + Number(p.ToWidth || 0); th = fh + Number(p.ToHeight || 0); }
        tw = Math.max(tw, com.m.minW || 0); th = Math.max(th, com.m.minH || 0);
        var P = { x: s.x + s.w * a[0], y: s.y + s.h * a[1] };
        fp = p.ValueFromCurrent === false ? { x: P.x - fw * a[0], y: P.y - fh * a[1] } : { x: s.x, y: s.y };
        tp = { x: P.x - tw * a[0], y: P.y - th * a[1] };
        cmd.rec = { fw: tw, fh: th, tw: fw, th: fh, fp: tp, tp: fp };
      }
      s.w = fw; s.h = fh;
      plan = { to: { w: tw, h: th } };
      if (d !== 0) { s.x = fp.x; s.y = fp.y; plan.to.x = tp.x; plan.to.y = tp.y; }
      break;
    }
    case 'Scale': {
      var sd = Number(p.ScaleDirection) || 0, sa = scaleAnchors[sd] || scaleAnchors[0];
      var fsx, fsy, tsx, tsy, sfp, stp;
      if (recovery && rec) { fsx = rec.fsx; fsy = rec.fsy; tsx = rec.tsx; tsy = rec.tsy; sfp = rec.fp; stp = rec.tp; }
      else {
        fsx = p.ValueFromCurrent === false ? Number(p.FromScaleX) : s.sx;
        fsy = p.ValueFromCurrent === false ? Number(p.FromScaleY) : s.sy;
        if (Number(p.ValueMode) === 1) { tsx = Number(p.ToScaleX); tsy = Number(p.ToScaleY); }
        else { tsx = fsx * Number(p.ToScaleX); tsy = fsy * Number(p.ToScaleY); }
        if (p.ValueFromCurrent === false) {
          stp = { x: s.x, y: s.y };
          sfp = sd === 9 ? { x: Number(p.FromX), y: Number(p.FromY) } : { x: s.x + (s.sx - fsx) * s.w * sa[0], y: s.y + (s.sy - fsy) * s.h * sa[1] };
        } else {
          sfp = { x: s.x, y: s.y };
          stp = sd === 9 ? { x: Number(p.ToX), y: Number(p.ToY) } : { x: s.x + (s.sx - tsx) * s.w * sa[0], y: s.y + (s.sy - tsy) * s.h * sa[1] };
        }
        cmd.rec = { fsx: tsx, fsy: tsy, tsx: fsx, tsy: fsy, fp: stp, tp: sfp };
      }
      s.sx = fsx; s.sy = fsy;
      plan = { to: { sx: tsx, sy: tsy } };
      if (sd !== 1) { s.x = sfp.x; s.y = sfp.y; plan.to.x = stp.x; plan.to.y = stp.y; }
      break;
    }
    case 'Rotate': {
      var fa, ta;
      if (recovery && rec) { fa = rec.fa; ta = rec.ta; }
      else {
        fa = p.ValueFromCurrent === false ? Number(p.FromAngle) : s.r;
        var A = Number(p.ToAngle);
        ta = Number(p.ValueMode) !== 0 ? A : (Number(p.RotateDirection) === 1 ? fa - A : fa + A);
        cmd.rec = { fa: ta, ta: fa };
      }
      var cm = Number(p.CenterMode);
      var centre = cm === 9 ? [s.w ? Number(p.RotateCenterX) / s.w : 0.5, s.h ? Number(p.RotateCenterY) / s.h : 0.5] : (anchors[cm] || anchors[4]);
      com.m.rcx = centre[0]; com.m.rcy = centre[1];
      s.r = fa;
      plan = { to: { r: ta } };
      break;
    }
    case 'Change Visibility': {
      var v = recovery && rec ? rec.v : Number(p.Value);
      if (!(recovery && rec)) cmd.rec = { v: v === 0 ? 1 : v === 1 ? 0 : 2 };
      var init = com.initOpacity;
      var apply = function () {
        if (v === 2) s.shown = animated ? s.o !== 0 : !s.shown;
        else if (v === 1) s.shown = false;
        else { s.shown = true; s.o = init; }
        applyState(com);
      };
      if (!animated) { plan = { direct: apply }; break; }
      var O;
      if (v === 2) { if (s.shown) O = 0; else { s.o = 0; O = init; } }
      else if (v === 1) { if (p.ForceFromInitValue) s.shown = true; O = 0; }
      else { if (p.ForceFromInitValue) s.shown = false; if (!s.shown) s.o = 0; O = init; }
      plan = { to: { o: O }, begin: function () { if ((v === 0 || v === 2) && !s.shown) s.shown = true; }, end: apply };
      break;
    }
    case 'Set Color':
    case 'Set Text Color':
    case 'Set Text': {
      var key = cmd.name === 'Set Color' ? 'color' : cmd.name === 'Set Text Color' ? 'textColor' : 'text';
      if (s[key] === undefined || s[key] === null) return Promise.resolve();
      var nv;
      if (recovery && rec) nv = rec.v;
      else { nv = key === 'text' ? String(p.ToValue === undefined || p.ToValue === null ? '' : p.ToValue) : Number(p.ToValue) >>> 0; cmd.rec = { v: s[key] }; }
      plan = { direct: function () {
        s[key] = nv;
        if (key === 'text' && com.field) com.field.value = nv;
        applyState(com);
      } };
      animated = false;
      break;
    }
    case 'Switch Stack Panel': {
      var items = com.m.items || [];
      var idx = recovery && rec ? rec.v : Number(p.SelecedIndex);
      if (!(recovery && rec)) cmd.rec = { v: s.sel };
      plan = { direct: function () {
        if (!(idx >= 0 && idx < items.length)) { toast('The target layer does not exist.'); return; }
        if (idx === s.sel) return;
        return switchContent(com, idx);
      } };
      animated = false;
      break;
    }
    case 'Scroll Position': {
      if (com.m.kind !== 'scroll') return Promise.resolve();
      var box = com.box, max = box.scrollHeight - box.clientHeight;
      if (max <= 0) return Promise.resolve();
      var pos = recovery && rec ? rec.v : (Number(p.ScrollTo) === 1 ? Math.round(max / 2) : Number(p.ScrollTo) === 2 ? max : 0);
      if (!(recovery && rec)) cmd.rec = { v: box.scrollTop };
      box.scrollTop = pos;
      return Promise.resolve();
    }
    case 'Popup State Change':
    case 'Hover': {
      var pv = recovery && rec ? rec.v : Number(p.Value);
      if (!(recovery && rec) && cmd.name !== 'Hover') cmd.rec = { v: pv === 0 ? 1 : pv === 1 ? 0 : 2 };
      var wantOpen = pv === 0 ? true : pv === 1 ? false : !s.shown;
      if (cmd.name === 'Hover' && wantOpen) com.hoverSource = run.src;
      plan = { direct: function () { setOpen(com, wantOpen, run.src); } };
      animated = false;
      break;
    }
    case 'Terminate':
      plan = { direct: function () {
        state.anims.forEach(function (a) { if (a.com === com && a.run !== run) a.stop(); });
      } };
      animated = false;
      break;
    default:
      return Promise.resolve();
    }
    return wait(delay, run).then(function () {
      if (!animated) return plan.direct ? plan.direct() : undefined;
      if (!plan.to) return;
      if (plan.begin) plan.begin();
      applyState(com);
      return animate(run, com, p, plan.to).then(function () { if (plan.end) plan.end(); applyState(com); });
    });
  }

  // Opens a popup or hover panel with its animation type (fade, zoom, move
  // up/down/left/right to the page's edge, expand down/right), as the
  // program plays it; it closes at once.
  // The content's page position as the popup's position policy puts it.
  function popupPlace(com, ct, src, pw, ph) {
    var pl = com.m.place || {}, x = ct.m.x, y = ct.m.y, w = ct.m.w, h = ct.m.h, mg = Number(pl.margin) || 0;
    if (pl.policy === 1) {
      if (pl.screen === 0) y = mg;
      else if (pl.screen === 1) { x = Math.round(pw - w) / 2; y = Math.round(ph - h) / 2; }
      else if (pl.screen === 2) y = ph - mg - h;
    } else if (pl.policy === 2 && src && src.box && state.current) {
      var v = state.current.view.getBoundingClientRect(), b = src.box.getBoundingClientRect();
      var f = v.width && ph ? pw / v.width : 1;
      var r = { l: (b.left - v.left) * f, t: (b.top - v.top) * f, r: (b.right - v.left) * f, b: (b.bottom - v.top) * f };
      if (pl.com === 0) y = r.t - mg - h;
      else if (pl.com === 1) y = r.b + mg;
      else if (pl.com === 2) x = r.l - mg - w;
      else if (pl.com === 3) x = r.r + mg;
    }
    return { x: x, y: y };
  }
  function setOpen(com, open, src) {
    var s = com.s;
    if (open === s.shown) return;
    if (com.openRun) com.openRun.anims.forEach(function (a) { a.stop(); });
    var run = com.openRun = { anims: [] };
    var ct = com.m.content ? state.coms[com.m.content] : null;
    var man = (data.pages && data.pages[state.page]) || {}, pw = man.w || 0, ph = man.h || 0;
    var at = ct ? (open ? popupPlace(com, ct, src, pw, ph) : { x: ct.m.x, y: ct.m.y }) : null;
    if (ct) {
      var cs = ct.s;
      cs.x = at.x; cs.y = at.y; cs.w = ct.m.w; cs.h = ct.m.h; cs.sx = ct.m.sx || 1; cs.sy = ct.m.sy || 1;
      cs.shown = open;
      applyState(ct);
    }
    s.shown = open;
    s.o = com.initOpacity || 1;
    applyState(com);
    if (!open) return;
    var kind = com.m.ani === undefined ? 1 : Number(com.m.ani);
    var p = { AniInterpolation: 1, AniDuration: Math.max(Number(com.m.aniMs) || 200, 1) };
    if (kind === 0) return;
    if (kind === 1 || !ct) {
      s.o = 0;
      applyState(com);
      animate(run, com, p, { o: com.initOpacity || 1 });
      return;
    }
    var to;
    switch (kind) {
    case 2: cs.sx = 0; cs.sy = 0; cs.x = at.x + ct.m.w / 2; cs.y = at.y + ct.m.h / 2;
      to = { sx: 1, sy: 1, x: at.x, y: at.y }; break;
    case 3: cs.y = ph; to = { y: ph - ct.m.h }; break;
    case 4: cs.y = -ct.m.h; to = { y: 0 }; break;
    case 5: cs.x = pw; to = { x: pw - ct.m.w }; break;
    case 6: cs.x = -ct.m.w; to = { x: 0 }; break;
    case 7: cs.h = ct.m.minH || 0; to = { h: ct.m.h }; break;
    default: cs.w = ct.m.minW || 0; to = { w: ct.m.w }; break;
    }
    applyState(ct);
    animate(run, ct, p, to);
  }
  function closeHoversOf(src) {
    Object.keys(state.coms).forEach(function (id) {
      var c = state.coms[id];
      if (c.hoverSource === src && c.s.shown) { c.hoverSource = null; setOpen(c, false); }
    });
  }
  function toast(text) {
    var t = el('div', 'brim-toast', doc.body);
    t.textContent = text;
    setTimeout(function () { if (t.parentNode) t.parentNode.removeChild(t); }, 2000);
  }

  // ------------------------------------------------------------ start
  function start() {
    readProject();
    buildChrome();
    var first = null;
    var hash = '';
    try { hash = decodeURIComponent((location.hash || '').replace(/^#p=/, '')); } catch (e) { hash = ''; }
    if (hash && project.byId[hash]) first = hash;
    if (!first) first = firstPage();
    showIosGuide();
    window.addEventListener('popstate', onPopState);
    if (first) showPage(first, 'AmNone', 0, false);
    else placeholder(ui.stage, 'The project has no pages.');
  }

  // On an iPhone or iPad, outside a home-screen launch, how to install the
  // prototype as an app; closed with its button.
  function showIosGuide() {
    if (!cfg.iOSGuide) return;
    var nav = window.navigator || {};
    var ua = String(nav.userAgent || '');
    var ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && nav.maxTouchPoints > 1);
    if (!ios || nav.standalone) return;
    var box = el('div', 'brim-ios-guide', doc.body);
    el('p', '', box).textContent = 'Install this prototype on your ' + (/iPad/.test(ua) ? 'iPad' : 'iPhone') +
      ': tap the Share button, then "Add to Home Screen".';
    var close = el('button', 'brim-ios-guide-close', box);
    close.type = 'button';
    close.textContent = 'OK';
    close.addEventListener('click', function () { if (box.parentNode) box.parentNode.removeChild(box); });
  }

  // What tests and embedding pages may look at.
  window.brimPlayer = {
    currentPage: function () { return state.page; },
    historyDepth: function () { return state.history.length; },
    screenOffset: function () { return [ui.screen.offsetLeft, ui.screen.offsetTop]; },
    state: function (id) { var c = state.coms[id]; return c ? JSON.parse(JSON.stringify(c.s)) : null; },
    busy: function () { return Object.keys(state.busy).length > 0; },
    showPage: function (id) { showPage(id, 'AmNone', 0, true); },
    back: goBack
  };

  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start);
  else start();
})();

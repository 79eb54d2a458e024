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
              t.commands.push({ name: cm.getAttribute('name') || '', checked: boolAttr(cm, 'isChecked', false), p: readParams(cm),
                                rec: null, usedDelay: 0 });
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
      delay: Number(ln.getAttribute('animateAutoDelay') || 0),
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

  // ------------------------------------------------------------ clock
  // The one clock that delays, deferred starts, animations and page
  // transitions read, as in the program. It runs on real time; a test may
  // switch it to virtual time (brimPlayer.useVirtualClock) and move it
  // forward itself (brimPlayer.advance): due calls and animation frames then
  // run in time order, and nothing waits.
  var FRAME_MS = 16;
  var clock = { virtual: false, vnow: 0, base: 0, calls: [], anis: [], nextId: 1, serving: false, timer: 0, raf: 0 };
  function realNow() { return window.performance ? performance.now() : Date.now(); }
  clock.base = realNow();
  function now() { return clock.virtual ? clock.vnow : Math.floor(realNow() - clock.base); }
  function guarded(proc) {
    try { proc(); } catch (e) { fail(String(e && e.message ? e.message : e)); }
  }
  // Runs the procedure once after the time; dropped when its context (a
  // page, a component) is gone by then.
  function callAfter(ms, proc, ctx) {
    var c = { id: clock.nextId++, due: now() + Math.max(0, Math.floor(Number(ms) || 0)), proc: proc, ctx: ctx || null };
    var i = clock.calls.length;
    while (i > 0 && clock.calls[i - 1].due > c.due) i--;
    clock.calls.splice(i, 0, c);
    if (!clock.serving) reschedule();
    return c.id;
  }
  function cancelCall(id) {
    for (var i = 0; i < clock.calls.length; i++) if (clock.calls[i].id === id) { clock.calls.splice(i, 1); return; }
  }
  function isPending(id) {
    return !!id && clock.calls.some(function (c) { return c.id === id; });
  }
  function addAni(a) {
    if (clock.anis.indexOf(a) < 0) clock.anis.push(a);
    if (!clock.serving) reschedule();
  }
  function removeAni(a) {
    var i = clock.anis.indexOf(a);
    if (i >= 0) clock.anis.splice(i, 1);
  }
  function service() {
    if (clock.serving) return;
    clock.serving = true;
    var served = 0;
    for (;;) {
      var t = now();
      while (clock.calls.length && clock.calls[0].due <= t && served < 100000) {
        var c = clock.calls.shift();
        served++;
        if (c.ctx && c.ctx.dead) continue;
        guarded(c.proc);
      }
      // Animations started by the calls above begin at this time.
      clock.anis.slice().forEach(function (a) {
        if (clock.anis.indexOf(a) >= 0 && a.running) guarded(function () { a.tick(now()); });
      });
      if (!(clock.calls.length && clock.calls[0].due <= now()) || served >= 100000) break;
    }
    clock.serving = false;
  }
  function nextEventTime(limit) {
    var next = limit, t = now();
    if (clock.calls.length) next = Math.min(next, clock.calls[0].due);
    clock.anis.forEach(function (a) {
      if (!a.running) return;
      next = Math.min(next, t + FRAME_MS);
      var end = a.endTime();
      if (end >= 0) next = Math.min(next, end);
    });
    return Math.max(next, t);
  }
  function reschedule() {
    if (clock.virtual) return;
    if (clock.timer) { clearTimeout(clock.timer); clock.timer = 0; }
    if (clock.calls.length)
      clock.timer = setTimeout(function () { clock.timer = 0; service(); reschedule(); }, Math.max(0, clock.calls[0].due - now()));
    if (!clock.raf && clock.anis.some(function (a) { return a.running; }))
      clock.raf = requestAnimationFrame(function () { clock.raf = 0; service(); reschedule(); });
  }
  function advance(ms) {
    if (!clock.virtual || !(Number(ms) >= 0)) return;
    var target = clock.vnow + Math.floor(Number(ms));
    for (;;) {
      service();
      if (clock.vnow >= target) break;
      var next = nextEventTime(target);
      if (next <= clock.vnow) next = Math.min(target, clock.vnow + 1);
      clock.vnow = next;
    }
  }
  function setVirtual(on) {
    on = !!on;
    if (on === clock.virtual) return;
    var before = now();
    clock.virtual = on;
    if (on) {
      if (clock.timer) { clearTimeout(clock.timer); clock.timer = 0; }
      clock.vnow = 0;
    } else {
      clock.base = realNow() - clock.vnow;
    }
    // Pending calls and running animations keep their remaining time.
    var delta = now() - before;
    clock.calls.forEach(function (c) { c.due += delta; });
    clock.anis.forEach(function (a) { a.startTime += delta; });
    reschedule();
  }

  // The animation curves of the program: linear, accelerating (circular),
  // back, elastic and bounce, eased in or out.
  function bounceOut(t) {
    if (t === 1) return 1;
    if (t < 4 / 11) return 7.5625 * t * t;
    if (t < 8 / 11) { t -= 6 / 11; return 7.5625 * t * t + 0.75; }
    if (t < 10 / 11) { t -= 9 / 11; return 7.5625 * t * t + 0.9375; }
    t -= 21 / 22;
    return 7.5625 * t * t + 0.984375;
  }
  var ELASTIC_P = 0.3, ELASTIC_S = 0.3 / (2 * Math.PI) * Math.asin(1);
  var easeIn = {
    1: function (t) { return t; },
    2: function (t) { return -(Math.sqrt(1 - t * t) - 1); },
    3: function (t) { var s = 1.70158; return t * t * ((s + 1) * t - s); },
    4: function (t) {
      if (t === 0 || t === 1) return t;
      t -= 1;
      return -(Math.pow(2, 10 * t) * Math.sin((t - ELASTIC_S) * (2 * Math.PI) / ELASTIC_P));
    },
    5: function (t) { return 1 - bounceOut(1 - t); }
  };
  var easeOut = {
    1: function (t) { return t; },
    2: function (t) { t -= 1; return Math.sqrt(1 - t * t); },
    3: function (t) { var s = 1.70158; t -= 1; return t * t * ((s + 1) * t + s) + 1; },
    4: function (t) {
      if (t === 0 || t === 1) return t;
      return Math.pow(2, -10 * t) * Math.sin((t - ELASTIC_S) * (2 * Math.PI) / ELASTIC_P) + 1;
    },
    5: bounceOut
  };
  function ease(curve, out, t) {
    t = Math.min(Math.max(t, 0), 1);
    var f = (out ? easeOut : easeIn)[curve] || easeIn[1];
    return f(t);
  }

  // One property of a component animated on the clock, as the program's
  // float animation: from its start (or current) value to its stop value,
  // with a curve, auto-reverse and loop; whole milliseconds.
  function FloatAni(com, prop) {
    this.com = com; this.prop = prop;
    this.duration = 0.2; this.startValue = 0; this.stopValue = 0; this.fromCurrent = false;
    this.curve = 1; this.out = false; this.autoReverse = false; this.loop = false;
    this.running = false; this.startTime = 0; this.from = 0; this.byTerminate = false; this.onFinish = null;
  }
  FloatAni.prototype.durationMs = function () {
    var d = this.duration;
    if (!isFinite(d) || d <= 0) return 1;
    return Math.max(1, Math.round(Math.min(d, 1e7) * 1000));
  };
  FloatAni.prototype.endTime = function () {
    if (!this.running || this.loop) return -1;
    return this.startTime + this.durationMs() * (this.autoReverse ? 2 : 1);
  };
  FloatAni.prototype.write = function (v) {
    if (!isFinite(v) || !this.com) return;
    this.com.s[this.prop] = v;
    applyState(this.com);
  };
  FloatAni.prototype.finish = function () { if (this.onFinish) this.onFinish(this); };
  // Whether what it animates is still there.
  FloatAni.prototype.isAlive = function () { return alive(this.com); };
  FloatAni.prototype.start = function () {
    if (this.running) return;
    this.byTerminate = false;
    if (!this.isAlive()) { this.finish(); return; }
    this.from = this.fromCurrent ? Number(this.com.s[this.prop]) : this.startValue;
    this.startTime = now();
    this.running = true;
    this.write(this.from);
    addAni(this);
  };
  FloatAni.prototype.tick = function (t) {
    if (!this.running) return;
    if (!this.isAlive()) {
      this.running = false;
      removeAni(this);
      this.byTerminate = true;
      this.finish();
      return;
    }
    var span = this.durationMs(), total = span * (this.autoReverse ? 2 : 1);
    var elapsed = Math.max(0, t - this.startTime), ended = false;
    if (this.loop) elapsed %= total;
    else if (elapsed >= total) { elapsed = total; ended = true; }
    var within = this.autoReverse && elapsed > span ? total - elapsed : elapsed;
    this.write(this.from + (this.stopValue - this.from) * ease(this.curve, this.out, within / span));
    if (!ended) return;
    this.running = false;
    removeAni(this);
    this.finish();
  };
  FloatAni.prototype.stop = function (jumpToEnd) {
    if (!this.running) return;
    this.running = false;
    removeAni(this);
    if (jumpToEnd) this.write(this.autoReverse ? this.from : this.stopValue);
    this.finish();
  };
  // Stops where it is now, reporting the end as a termination.
  FloatAni.prototype.terminate = function () {
    this.byTerminate = true;
    if (this.running) {
      var end = this.endTime();
      if (end < 0 || now() < end) this.tick(now());
      this.running = false;
      removeAni(this);
    }
    this.finish();
  };
  // A component of the page shown now (its page and the component itself
  // are still there).
  function alive(com) { return !!com && !com.dead && state.coms[com.m.id] === com; }

  // ------------------------------------------------------------ views
  var ui = {};
  var state = { page: null, history: [], coms: {}, current: null, ctx: null, transition: null };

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
      if (!p.folder) li.addEventListener('click', function () { showPage(p.id, null, true); });
    });
    // Served from an address rather than a file, the package shows the code
    // of that address, which its server draws; a server without one (the
    // program's own preview) leaves no picture.
    if (cfg.showQRCode && /^https?:$/.test(String(location.protocol))) {
      var qr = el('img', 'brim-qrcode', ui.root);
      qr.alt = '';
      qr.addEventListener('error', function () { if (qr.parentNode) qr.parentNode.removeChild(qr); });
      qr.src = 'qrcode.png';
    }
    ui.main = el('div', 'brim-main', ui.root);
    ui.tools = el('div', 'brim-tools', ui.main);
    ui.tools.id = 'brim-tools';
    if (!cfg.isShowPreviewTools) ui.tools.hidden = true;
    [['back', '\u2190', function () { goBack(); }],
     ['home', '\u2302', function () { var f = firstPage(); if (f) showPage(f, null, true); }],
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
    fitNarrow();
  }
  // A screen narrower than the page (a phone): the page tree gives way and
  // the page is scaled down to the screen's width; a device frame is scaled
  // down further until it fits the screen's height too, so that its bottom
  // is not cut off.
  function fitNarrow() {
    var narrow = (window.innerWidth || 0) < 600;
    doc.body.classList.toggle('brim-narrow', narrow);
    var w = parseFloat(ui.device.style.width) || 0, h = parseFloat(ui.device.style.height) || 0;
    var room = ui.stage.clientWidth, roomH = ui.stage.clientHeight;
    var s = narrow && w > room && room > 0 ? room / w : 1;
    if (narrow && !ui.frame.hidden && roomH > 0 && h * s > roomH) s = roomH / h;
    ui.device.style.transform = s < 1 ? 'scale(' + s + ')' : '';
    // The scaled box keeps its layout size: the margins give back the rest
    // and centre it across the screen.
    var left = s < 1 ? Math.max(0, (room - w * s) / 2) : 0;
    ui.device.style.marginLeft = s < 1 ? left + 'px' : '';
    ui.device.style.marginRight = s < 1 ? (room - w - left) + 'px' : '';
    ui.device.style.marginBottom = s < 1 ? (-(1 - s) * h) + 'px' : '';
  }
  function visiblePages() {
    return project.pages.filter(function (p) { return !p.folder && (!p.hidden || cfg.isShowAllPageNode); });
  }
  function firstPage() { var v = visiblePages(); return v.length ? v[0].id : (project.pages[0] && project.pages[0].id); }
  function stepPage(d) {
    var v = visiblePages();
    var i = v.map(function (p) { return p.id; }).indexOf(state.page);
    var n = v[i + d];
    if (n) showPage(n.id, null, true);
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
      return { view: view, coms: {}, order: [] };
    }
    view.style.width = man.w + 'px';
    view.style.height = man.h + 'px';
    view.style.background = man.bg ? cssColor(man.bg) : '#fff';
    var xml = readInline(pageId);
    if (!xml) fail('the page document "' + pageId + '" is missing');
    var ctrls = xml ? readControls(xml) : {};
    var coms = {};
    state.building = coms;
    state.buildingPage = pageId;
    (man.coms || []).forEach(function (m) {
      var parent = m.p && coms[m.p] ? coms[m.p].inner : view;
      var c = makeCom(m, parent, ctrls[m.id]);
      coms[m.id] = c;
    });
    Object.keys(coms).forEach(function (id) {
      if (coms[id].m.inc) includePage(coms[id], coms, view, [pageId]);
    });
    // A content panel shows its selected item only; a carousel's layer lies
    // over its items.
    Object.keys(coms).forEach(function (id) {
      var c = coms[id];
      if (c.m.kind === 'content') applyContent(c, coms);
      if (c.m.car) buildCarousel(c);
    });
    state.building = null;
    // Page order: each component before its children, as the page lists them.
    var order = [];
    var boxes = view.querySelectorAll('.com');
    for (var i = 0; i < boxes.length; i++) {
      var oc = coms[boxes[i].getAttribute('data-com-id')];
      if (oc && order.indexOf(oc) < 0) order.push(oc);
    }
    return { view: view, coms: coms, order: order };
  }

  // A component that includes another page shows that page's components
  // inside itself, within its own bounds, and runs their interactions. Every
  // inclusion gets its own copies, named after the including component, and
  // the interactions of a copy act on the copies; a page on the way down is
  // not included again.
  function includePage(host, coms, view, visited) {
    var pid = host.m.inc;
    if (visited.indexOf(pid) >= 0) return;
    host.box.classList.add('includes');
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
      if (m0.sc) m.sc = copyId(m0.sc);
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
      host.m.ch = Math.max(host.m.ch || host.m.h, bottom);
      host.m.cw = Math.max(host.m.cw || host.m.w, right);
    }
    added.forEach(function (c) { if (c.m.inc) includePage(c, coms, view, visited.concat([pid])); });
  }

  function makeCom(m, parent, ctrl) {
    var box = el('div', 'com', parent);
    box.setAttribute('data-com-id', m.id);
    box.setAttribute('data-type', m.type || '');
    if (m.comment) box.classList.add('comment');
    if (m.comment && !m.p) box.classList.add('markup');
    var c = {
      m: m, box: box, inner: box, img: null, dead: false,
      s: { x: m.x, y: m.y, w: m.w, h: m.h, sx: m.sx || 1, sy: m.sy || 1, r: m.r || 0, o: m.o === undefined ? 1 : m.o,
           shown: m.show !== false, vis: true, text: m.text, color: m.color, textColor: m.textColor, sel: m.sel || 0,
           rcx: m.rcx === undefined ? 0.5 : m.rcx, rcy: m.rcy === undefined ? 0.5 : m.rcy, scrollY: 0, st: m.st ? m.st.v : 0 },
      entries: ctrl ? readEntries(ctrl) : [], links: ctrl ? readLinks(ctrl) : null
    };
    c.initOpacity = c.s.o;
    // An open popup lies at the page's origin: its content's position is a
    // page position.
    if (m.kind === 'popup' || m.kind === 'hover') {
      c.s.x = 0; c.s.y = 0;
      // The popup itself takes no presses; its content does, and its
      // background when it is shown.
      box.style.pointerEvents = 'none';
    }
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
      // As in the preview, the component shows its own picture of its text
      // until the user presses into it; the field then takes the text over.
      var inp = el(m.kind === 'textarea' ? 'textarea' : 'input', 'field', box);
      if (m.kind === 'input') inp.type = m.password ? 'password' : 'text';
      inp.value = m.text || '';
      if (m.font) {
        inp.style.fontSize = m.font.size + 'px';
        if (m.font.family) inp.style.fontFamily = m.font.family;
      }
      if (m.wrap === false) inp.wrap = 'off';
      if (m.field) {
        inp.style.left = m.field[0] + 'px';
        inp.style.top = m.field[1] + 'px';
        inp.style.width = m.field[2] + 'px';
        inp.style.height = m.field[3] + 'px';
      }
      inp.addEventListener('input', function () { c.s.text = inp.value; c.typed = true; });
      inp.addEventListener('focus', function () { c.s.editing = true; applyState(c); });
      inp.addEventListener('blur', function () { c.s.editing = !!c.typed; applyState(c); });
      c.field = inp;
    }
    // Items slide in and out of a stack or content panel within its bounds;
    // a scroll view shows its content through its own frame, which does not
    // move, without the browser's scroll bars.
    if (m.kind === 'content') box.style.overflow = 'hidden';
    if (m.kind === 'scroll') {
      box.classList.add('scroll');
      // 50 pixels a notch, the innermost view that can still move first.
      box.addEventListener('wheel', function (ev) {
        if (!ev.deltaY || !scrollBy(c, ev.deltaY > 0 ? WHEEL_STEP : -WHEEL_STEP, true)) return;
        ev.preventDefault();
        ev.stopPropagation();
      }, { passive: false });
      // Dragging inside the view moves its content with the pointer.
      box.addEventListener('mousedown', function (ev) {
        if (ev.button !== 0 || ev.__brimDrag || !(scrollMax(c) > 0)) return;
        ev.__brimDrag = true;
        drag = { com: c, kind: 'scroll', y: ev.clientY };
      });
      // On phone and tablet pages a thin indicator shows where the content
      // is after it moved, and fades out.
      var pageMan = data.pages && data.pages[state.buildingPage];
      if (pageMan && pageMan.touch && m.bars !== false && m.canV !== false) {
        c.indicator = el('div', 'indicator', box);
        c.indicator.style.borderRadius = /^iP(hone|ad)$/.test(String(cfg.shell || '')) ? '3px' : '0';
        c.s.ia = 0;
      }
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
    if (m.kind === 'combo') {
      box.addEventListener('mousedown', function (ev) {
        var dd = state.coms[m.dd];
        if (ev.button !== 0 || (dd && dd.box.contains(ev.target))) return;
        setDropDown(c, !c.s.open);
      });
    }
    // A press held this long is a long press; on touch pages it takes the
    // place of the click that would follow.
    box.addEventListener('mousedown', function (ev) {
      if (ev.button !== 0 || ev.__brimPressed) return;
      ev.__brimPressed = true;
      var pt = localPoint(c, ev);
      pressCom(c, pt, ev);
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

  // The scroll view's content panel, moved up by the scroll position.
  function scrollContentOf(c) {
    return c.m.sc ? state.coms[c.m.sc] || (state.building && state.building[c.m.sc]) : null;
  }
  function scrollMax(c) {
    if (c.m.canV === false) return 0;
    return Math.max(0, (c.m.ch || c.m.h) - (c.m.vh || c.m.h));
  }
  function setScroll(c, y, byUser) {
    var before = c.s.scrollY;
    c.s.scrollY = Math.min(Math.max(0, y), scrollMax(c));
    var content = scrollContentOf(c);
    if (content) applyState(content);
    if (c.s.scrollY !== before) scrolled(c);
  }
  function scrollBy(c, dy) {
    var before = c.s.scrollY;
    setScroll(c, before + dy);
    return c.s.scrollY !== before;
  }
  var WHEEL_STEP = 50;
  // The indicator starts at 0.3 and loses a fiftieth of that every 20 ms,
  // gone one second after the last move.
  var INDICATOR_ALPHA = 0.3, INDICATOR_TICK = 20, INDICATOR_FADE = 1000;
  // The page's clip area (phone and tablet pages taller than the screen).
  function clipArea() {
    var ids = Object.keys(state.coms);
    for (var i = 0; i < ids.length; i++) if (state.coms[ids[i]].m.clip && !state.coms[ids[i]].m.p) return state.coms[ids[i]];
    return null;
  }
  // The markup components of the page lie over it, as the preview's markup
  // layer: they stay where they are, or roll with the clip area's scroll
  // when the package says so.
  function moveMarkups() {
    var clip = clipArea(), dy = clip && cfg.scrollRemarks ? -clip.s.scrollY : 0;
    Object.keys(state.coms).forEach(function (id) {
      var c = state.coms[id];
      if (!c.m.comment || c.m.p || c.s.my === dy) return;
      c.s.my = dy;
      applyState(c);
    });
  }
  function scrolled(c) {
    if (c.m.clip) moveMarkups();
    if (!c.indicator || !((c.m.ch || c.m.h) > (c.m.vh || c.m.h))) return;
    c.s.ia = INDICATOR_ALPHA;
    applyState(c);
    if (c.fadeId) cancelCall(c.fadeId);
    var tick = function () {
      c.fadeId = 0;
      if (!(c.s.ia > 0)) return;
      c.s.ia -= INDICATOR_ALPHA / (INDICATOR_FADE / INDICATOR_TICK);
      applyState(c);
      if (c.s.ia > 0) c.fadeId = callAfter(INDICATOR_TICK, tick, c);
    };
    c.fadeId = callAfter(INDICATOR_TICK, tick, c);
  }
  // The thumb as the preview paints it: a 6 pixel strip at the right edge,
  // its length and place in the proportion of the view to its content.
  function paintIndicator(c) {
    var ind = c.indicator, s = c.s, m = c.m;
    var a = (m.ch || m.h) / (s.h || 1);
    if (!(s.ia > 0) || !isFinite(a) || a <= 0) { ind.style.display = 'none'; return; }
    ind.style.display = '';
    ind.style.top = Math.abs(s.scrollY / a) + 'px';
    ind.style.height = (s.h / a) + 'px';
    ind.style.opacity = String(Math.min(1, s.ia));
  }

  // ------------------------------------------------------------ presses
  // What a press does to the component itself in the preview, before its
  // click: a check box, radio button or switch changes its mark, an item of
  // a list, tab bar or choice group is selected (the package holds a picture
  // of each look the component can reach and, for each, where a press leads
  // and which of its events the change fires); a slider's thumb goes to the
  // pointer and follows it while the button is down.
  var drag = null;
  function pressCom(c, pt, ev) {
    var st = c.m.st;
    if (!st || !alive(c) || !c.s.shown) return;
    if (st.range) {
      ev.__brimDrag = true;
      drag = { com: c, kind: 'range' };
      slideTo(c, pt, true);
      return;
    }
    var go = (st.go && st.go[c.s.st]) || [];
    for (var i = 0; i < go.length; i++) {
      var g = go[i];
      if (g.a && !(pt.x >= g.a[0] && pt.x <= g.a[2] && pt.y >= g.a[1] && pt.y <= g.a[3])) continue;
      if (g.to !== c.s.st) { c.s.st = g.to; applyState(c); }
      if (g.row !== undefined) c.s.row = g.row;
      (g.ev || []).forEach(function (type) { fireAt(c, type, pt); });
      return;
    }
  }
  // The slider's progress at a point of it, as the preview works it out for
  // the press and for the moves after it.
  function progressAt(c, pt, press) {
    var r = c.m.st.range, W = c.s.w, H = c.s.h, incisive = r.shape === 1;
    function ratio(n, d) { return d > 0 ? n / d * 100 : 0; }
    if (r.axis === 'h') {
      var x = pt.x;
      if (press) return incisive ? (x > W - 4 ? 100 : ratio(x, W - 4)) : (x > W - H ? 100 : ratio(x, W - H));
      if (incisive) return x < 4 ? 0 : x > W - 8 ? 100 : ratio(x, W - 8);
      return x < H / 2 ? 0 : x > W - H / 2 ? 100 : ratio(x, W - 8);
    }
    var y = pt.y;
    if (press) return incisive ? (y < 4 ? 0 : 100 - ratio(H - y, H - 4)) : (y < W ? 0 : 100 - ratio(H - y, H - 8));
    if (incisive) return y < 8 ? 0 : y > H - 4 ? 100 : 100 - ratio(H - y, H - 8);
    return y < W ? 0 : y > H - W / 2 ? 100 : 100 - ratio(H - y, H - W);
  }
  function slideTo(c, pt, press) {
    var p = progressAt(c, pt, press);
    if (!isFinite(p)) return;
    var i = Math.min(c.m.st.pics.length - 1, Math.max(0, Math.round(p)));
    c.s.progress = p;
    if (i !== c.s.st) { c.s.st = i; applyState(c); }
  }
  function onDragMove(ev) {
    if (!drag) return;
    var c = drag.com;
    if (!alive(c) || !(ev.buttons & 1)) { drag = null; return; }
    if (drag.kind === 'range') { slideTo(c, localPoint(c, ev), false); return; }
    var dy = drag.y - ev.clientY;
    if (dy) { scrollBy(c, dy); drag.y = ev.clientY; }
  }
  function onDragEnd() { drag = null; }
  // Starts the component's interaction for an event at a point of it.
  function fireAt(c, type, p) {
    for (var e = 0; e < c.entries.length; e++) {
      var entry = c.entries[e];
      if (p && !inArea(entry.area, p)) continue;
      for (var k = 0; k < entry.events.length; k++)
        if (entry.events[k].checked && entry.events[k].type === type) { startInteraction(c, entry.events[k].behaviours[0], type); return; }
      return;
    }
  }

  // The picture of a component's look: its own, the one of the looks its
  // commands give it (every combination the project can reach is pictured),
  // or, for text without a picture of its own, the picture without text in
  // that colour with the browser's text over it.
  function lookOf(c) {
    var looks = c.m.looks || {};
    var s = c.s, m = c.m;
    // A look the component's own press gave it (a check mark, a selected
    // item, a slider's thumb).
    if (m.st && s.st !== m.st.v && m.st.pics[s.st]) return { src: m.st.pics[s.st].img, html: false, at: m.st.pics[s.st] };
    // A field being typed into shows its text itself, over the picture
    // without text.
    if (c.field && s.editing) {
      var bare = s.color !== m.color ? looks['bare&color=' + s.color] : looks.bare;
      if (bare) return { src: bare, html: false };
    }
    var textChanged = !c.field && s.text !== m.text;
    var parts = [];
    if (s.color !== m.color) parts.push('color=' + s.color);
    if (s.textColor !== m.textColor) parts.push('textColor=' + s.textColor);
    if (textChanged) parts.push('text=' + s.text);
    if (!parts.length) return { src: m.img, html: false };
    var k = parts.join('&');
    if (looks[k]) return { src: looks[k], html: false };
    if (textChanged) {
      var bare = s.color !== m.color ? looks['bare&color=' + s.color] : looks.bare;
      if (bare) return { src: bare, html: true };
    }
    if (s.color !== m.color && looks['color=' + s.color]) return { src: looks['color=' + s.color], html: false };
    return { src: m.img, html: false };
  }

  function applyState(c) {
    var s = c.s, b = c.box, m = c.m;
    var y = s.y;
    // The content panel of a scroll view moves with the view's scroll position.
    if (m.p && m.sv) {
      var view = state.coms[m.p] || (state.building && state.building[m.p]);
      if (view) y -= view.s.scrollY;
    }
    if (s.my) y += s.my;
    b.style.left = s.x + 'px';
    b.style.top = y + 'px';
    b.style.width = s.w + 'px';
    b.style.height = s.h + 'px';
    // Scaling grows the box from its top-left corner (the position already
    // holds the scale's anchor); a rotation turns the scaled box about its
    // rotation centre, as the program's own runtime does.
    var cx = s.rcx * s.w * s.sx, cy = s.rcy * s.h * s.sy;
    b.style.transformOrigin = '0 0';
    var tf = '';
    if (s.r) tf += 'translate(' + cx + 'px,' + cy + 'px) rotate(' + s.r + 'deg) translate(' + (-cx) + 'px,' + (-cy) + 'px) ';
    if (s.sx !== 1 || s.sy !== 1) tf += 'scale(' + s.sx + ',' + s.sy + ')';
    b.style.transform = tf;
    b.style.opacity = String(Math.min(Math.max(s.o, 0), 1));
    b.style.visibility = s.shown && s.vis ? '' : 'hidden';
    if (c.img) {
      var look = lookOf(c);
      if (look.src && c.img.getAttribute('src') !== look.src) c.img.src = look.src;
      // The picture keeps its drawn size while the box is resized.
      var fx = m.w ? s.w / m.w : 1, fy = m.h ? s.h / m.h : 1, at = look.at || m;
      c.img.style.left = (at.ix || 0) * fx + 'px';
      c.img.style.top = (at.iy || 0) * fy + 'px';
      c.img.style.width = (at.iw || m.w) * fx + 'px';
      c.img.style.height = (at.ih || m.h) * fy + 'px';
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
    if (c.field) c.field.style.color = s.editing ? cssColor(s.textColor || 0xFF000000) : 'transparent';
    if (c.indicator) paintIndicator(c);
    if (c.car && c.car.shown !== s.shown) carouselShown(c);
  }

  // Switches a stack or content panel to another item with its animation
  // (none, push, slide, fade), as the program's own switch does: on the
  // panel's own interaction, which starts like any other. A content panel's
  // item comes in from the side it lies on (an earlier one from the left);
  // a stack panel's always from the right. The switch's end is told to
  // done, if given.
  function switchContent(com, idx, done) {
    var items = com.m.items || [], old = com.s.sel, ani = Number(com.m.ani) || 0;
    var nk = state.coms[items[idx]], ok = state.coms[items[old]];
    com.s.sel = idx;
    if (com.switchAnis) com.switchAnis.forEach(function (a) { a.stop(false); });
    com.switchAnis = [];
    items.forEach(function (id) { var k = state.coms[id]; if (k) { k.s.x = k.m.x; k.s.y = k.m.y; k.s.o = k.initOpacity; } });
    var finished = function () { if (done && !com.dead) done(); };
    if (!ani || !nk || !ok || old === idx) {
      applyContent(com, state.coms);
      // Its interaction ends as soon as it has started.
      if (done) callAfter(START_DEFERRAL, finished, com);
      return;
    }
    var anis = com.switchAnis, left = 0, sign = com.m.dir && idx < old ? -1 : 1;
    function run(target, prop, from, to) {
      var a = new FloatAni(target, prop);
      a.startValue = from;
      a.stopValue = to;
      a.duration = 0.2;
      a.onFinish = function () {
        if (--left > 0 || com.switchAnis !== anis || com.dead) return;
        ok.s.x = ok.m.x; ok.s.o = ok.initOpacity;
        applyContent(com, state.coms);
        finished();
      };
      anis.push(a);
      left++;
    }
    nk.s.shown = true;
    if (ani === 3) {
      run(nk, 'o', 0, nk.initOpacity);
      run(ok, 'o', ok.s.o, 0);
    } else {
      // A content panel's item waits at the right edge until its move starts.
      if (com.m.dir) nk.s.x = nk.m.x + nk.m.w;
      run(nk, 'x', nk.m.x + sign * nk.m.w, nk.m.x);
      if (ani === 1) run(ok, 'x', ok.m.x, ok.m.x - sign * ok.m.w);
    }
    applyState(nk);
    callAfter(START_DEFERRAL, function () { anis.slice().forEach(function (a) { a.start(); }); }, com);
  }

  // ------------------------------------------------------------ image carousel
  // The carousel's marks and arrows lie on a layer over its pictures that
  // takes the pointer, as in the preview: a press on a mark or an arrow
  // turns to that picture, a release more than 50 pixels beside its press
  // turns to the next or the previous picture, and any other release is a
  // click on the picture shown. An arrow shows while the pointer is over
  // it. The carousel turns by itself after its interval, counted from the
  // end of the last turn, from the last picture back to the first; a turn
  // is taken only once the one before has ended.
  // The image slider plays here too, with its own rules: a mark or arrow
  // acts on the release, a drag of more than 20 pixels swipes (at the ends
  // it goes nowhere), an arrow shows while the pointer is over its side of
  // the slider, its mark follows once the turn has ended, and any other
  // release is a click on what lies under the pointer.
  var SWIPE_DISTANCE = 50;
  function inRect(r, p) { return !!r && p.x >= r[0] && p.x <= r[2] && p.y >= r[1] && p.y <= r[3]; }
  function buildCarousel(c) {
    var car = c.m.car;
    var layer = el('div', 'carousel-layer', c.box);
    var k = c.car = { layer: layer, canSkip: true, press: false, down: { x: 0, y: 0 }, timer: 0, stopped: false,
                      shown: c.s.shown, marks: null, back: null, next: null };
    function pic(src, cls) {
      var img = el('img', cls, layer);
      img.alt = '';
      img.draggable = false;
      img.src = src;
      return img;
    }
    if (car.pics && car.pics.length) k.marks = pic(car.pics[Math.max(0, Math.min(car.pics.length - 1, c.s.sel))], 'marks');
    if (car.backPic) { k.back = pic(car.backPic, 'arrow'); k.back.hidden = true; }
    if (car.nextPic) { k.next = pic(car.nextPic, 'arrow'); k.next.hidden = true; }
    layer.addEventListener('pointerdown', function (ev) {
      if (ev.button !== 0 || !alive(c)) return;
      // The release comes back here wherever it happens.
      try { layer.setPointerCapture(ev.pointerId); } catch (e) { /* not capturable */ }
      carouselDown(c, localPoint(c, ev));
    });
    layer.addEventListener('pointermove', function (ev) { if (alive(c)) carouselMove(c, localPoint(c, ev), ev); });
    if (car.slider) layer.addEventListener('pointerleave', function () { if (alive(c)) carouselArrows(c, false, false); });
    layer.addEventListener('pointerup', function (ev) { if (ev.button === 0 && alive(c)) carouselUp(c, localPoint(c, ev), ev); });
    // The carousel under the layer does not see the presses.
    ['mousedown', 'mouseup', 'click', 'dblclick'].forEach(function (type) {
      layer.addEventListener(type, function (ev) { ev.stopPropagation(); });
    });
  }
  function carouselDown(c, p) {
    var k = c.car, car = c.m.car, n = (c.m.items || []).length;
    k.down = p;
    if (!n) return;
    if (car.slider) {
      // Presses on a mark or a shown arrow count on their release.
      k.press = true;
      k.gest = carouselPick(c, p) < 0;
      return;
    }
    if (car.marks) {
      for (var i = 0; i < car.marks.length; i++)
        if (inRect(car.marks[i], p)) { carouselJump(c, i); return; }
      if (inRect(car.back, p)) { if (c.s.sel > 0) carouselJump(c, c.s.sel - 1); return; }
      if (inRect(car.next, p)) { if (c.s.sel < n - 1) carouselJump(c, c.s.sel + 1); return; }
    }
    k.press = k.canSkip;
  }
  function carouselMove(c, p, ev) {
    var k = c.car, car = c.m.car;
    if (car.slider) {
      if (ev.buttons & 1) return;
      var left = !!car.back && p.x < car.back[2];
      carouselArrows(c, left, !left && !!car.next && p.x > car.next[0]);
      return;
    }
    if (k.press || !car.marks) return;
    carouselArrows(c, inRect(car.back, p), inRect(car.next, p));
  }
  function carouselArrows(c, back, next) {
    if (c.car.back) c.car.back.hidden = !back;
    if (c.car.next) c.car.next.hidden = !next;
  }
  // The slider's item a release on a mark or a shown arrow picks; -1 for none.
  function carouselPick(c, p) {
    var k = c.car, car = c.m.car, last = (c.m.items || []).length - 1;
    if (k.back && !k.back.hidden && inRect(car.back, p)) return Math.max(c.s.sel - 1, 0);
    if (k.next && !k.next.hidden && inRect(car.next, p)) return Math.min(c.s.sel + 1, last);
    for (var i = 0; car.marks && i < car.marks.length; i++)
      if (inRect(car.marks[i], p)) return i;
    return -1;
  }
  function carouselUp(c, p, ev) {
    var k = c.car, car = c.m.car, items = c.m.items || [], n = items.length;
    if (!k.press || !n) return;
    k.press = false;
    var dx = p.x - k.down.x, to = -1, swipe = car.swipe || SWIPE_DISTANCE;
    if (dx < -swipe) to = c.s.sel + 1;
    else if (dx > swipe) to = c.s.sel - 1;
    if (car.slider) {
      // A swipe past either end goes nowhere, and passes nothing on.
      if (!k.gest) to = carouselPick(c, p);
      else if (dx < -swipe || dx > swipe) to = Math.max(0, Math.min(n - 1, to));
      if (to >= 0) { carouselJump(c, to); return; }
      carouselPassOn(c, ev);
      return;
    }
    if (to >= 0 && to < n && n >= 2) { carouselJump(c, to); return; }
    var item = state.coms[items[c.s.sel]] || state.coms[items[0]];
    if (!item || !alive(item)) return;
    onComEvent(item, 'click', { clientX: ev.clientX, clientY: ev.clientY, preventDefault: function () {},
                                brimPoint: { x: p.x - item.s.x, y: p.y - item.s.y } });
  }
  function carouselJump(c, idx) {
    if (idx === c.s.sel || !c.car.canSkip) return;
    carouselStop(c, false);
    carouselTurn(c, idx);
  }
  function carouselTurn(c, idx) {
    var k = c.car;
    if ((c.m.items || []).length < 2) return;
    k.canSkip = false;
    var late = !!c.m.car.slider;
    if (k.marks && !late) k.marks.src = c.m.car.pics[idx] || k.marks.src;
    switchContent(c, idx, function () {
      k.canSkip = true;
      if (k.marks && late) k.marks.src = c.m.car.pics[idx] || k.marks.src;
      carouselPlay(c);
    });
  }
  function carouselStop(c, terminate) {
    if (terminate) c.car.stopped = true;
    if (c.car.timer) { cancelCall(c.car.timer); c.car.timer = 0; }
  }
  function carouselPlay(c) {
    var k = c.car, n = (c.m.items || []).length;
    if (!c.m.car.auto || !c.s.shown) { carouselStop(c, true); return; }
    if (k.stopped || n < 2) return;
    carouselStop(c, false);
    k.timer = callAfter(c.m.car.every, function () {
      k.timer = 0;
      carouselTurn(c, c.s.sel + 1 >= n ? 0 : c.s.sel + 1);
    }, c);
  }
  // The slider's release that picks nothing is a click on the topmost
  // component under the pointer that takes interactions (an item's frame
  // lying over its content does not).
  function carouselPassOn(c, ev) {
    var layer = c.car.layer;
    layer.style.pointerEvents = 'none';
    var under = document.elementsFromPoint(ev.clientX, ev.clientY);
    layer.style.pointerEvents = '';
    for (var i = 0; i < under.length; i++) {
      var box = under[i].closest('.com'), k = box && state.coms[box.getAttribute('data-com-id')];
      if (!k || k === c || !c.box.contains(box) || !(k.entries.length || k.links)) continue;
      box.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX: ev.clientX, clientY: ev.clientY }));
      return;
    }
  }
  // Shown again, it plays again; hidden, it stops.
  function carouselShown(c) {
    c.car.shown = c.s.shown;
    if (!alive(c)) return;
    c.car.stopped = false;
    carouselPlay(c);
  }

  function applyContent(c, coms) {
    var kids = (c.m.items || []);
    kids.forEach(function (id, i) {
      var k = coms[id];
      if (k) { k.s.shown = i === c.s.sel; applyState(k); }
    });
  }

  // ------------------------------------------------------------ page switching
  // Link transitions play as in the program's preview: only on phone and
  // tablet projects, between pages of one orientation, with the link's
  // duration and delay (the old page stays for the delay); the next page's
  // load interactions start when the transition has ended. Going back (the
  // player's button, a back link, the browser's buttons) and the page tree
  // never play one.
  function sameOrientation(a, b) {
    var ma = data.pages && data.pages[a], mb = data.pages && data.pages[b];
    if (!ma || !mb) return false;
    return (ma.orient || 0) === (mb.orient || 0);
  }
  function isTouchProject() {
    var man = data.pages && data.pages[state.page];
    return !!(man && man.touch);
  }

  function showPage(pageId, link, remember) {
    if (!project.byId[pageId] && !(data.pages && data.pages[pageId])) {
      fail('the page "' + pageId + '" does not exist');
      var miss = placeholder(ui.stage, 'The page cannot be found.');
      miss.classList.add('page-missing');
      setTimeout(function () { if (miss.parentNode) miss.parentNode.removeChild(miss); }, 3000);
      return;
    }
    var old = state.current, oldPage = state.page;
    var transition = !!(link && old && link.animate && link.animate !== 'AmNone' && isTouchProject() &&
                        sameOrientation(oldPage, pageId));
    var pushed = remember && state.page && state.page !== pageId;
    if (pushed) state.history.push({ id: state.page });
    stopTransition();
    leavePage();
    var built = buildPage(pageId);
    var ctx = { dead: false };
    state.page = pageId;
    state.coms = built.coms;
    state.current = built;
    state.ctx = ctx;
    placeDevice(data.pages && data.pages[pageId]);
    if (old && old.view.parentNode) old.view.parentNode.removeChild(old.view);
    ui.screen.appendChild(built.view);
    var info = project.byId[pageId];
    ui.pageName.textContent = info ? info.name : '';
    doc.title = (info ? info.name + ' - ' : '') + project.name;
    // The browser's history follows the player's (its back button goes back
    // here too), and a reload comes back to the same page.
    var entry = { brimDepth: state.history.length, page: pageId };
    try {
      if (pushed) history.pushState(entry, '', '#p=' + encodeURIComponent(pageId));
      else history.replaceState(entry, '', '#p=' + encodeURIComponent(pageId));
    } catch (e) { /* not allowed here */ }
    var items = ui.tree.querySelectorAll('li');
    for (var i = 0; i < items.length; i++)
      items[i].classList.toggle('current', items[i].getAttribute('data-page-id') === pageId);
    if (transition) playTransition(old.view, built, link, ctx);
    else fireLoad(built);
  }

  // The interactions of the page that goes end as if its components went.
  function leavePage() {
    if (state.ctx) state.ctx.dead = true;
    Object.keys(state.coms).forEach(function (id) { state.coms[id].dead = true; });
    manager.active.slice().forEach(function (w) { w.terminate(); });
  }

  // The old page's picture and the new one's, laid over the page, animated
  // as the program's transition player animates its two pictures; the new
  // page itself lies under them.
  function playTransition(oldView, built, link, ctx) {
    var W = built.view.offsetWidth, H = built.view.offsetHeight;
    var pv = el('div', 'brim-pageview', ui.screen);
    pv.style.width = W + 'px';
    pv.style.height = H + 'px';
    var cur = { m: { id: '' }, box: el('div', 'brim-pageview-img', pv), s: { x: 0, y: 0, o: 1 } };
    cur.box.appendChild(oldView);
    var next = { m: { id: '' }, box: el('div', 'brim-pageview-img', pv), s: { x: 0, y: 0, o: 1 } };
    next.box.appendChild(built.view.cloneNode(true));
    next.box.hidden = true;
    function place(p) {
      p.box.style.transform = 'translate(' + p.s.x + 'px,' + p.s.y + 'px)';
      p.box.style.opacity = String(p.s.o);
    }
    [cur, next].forEach(place);
    var run = state.transition = { pv: pv, anis: [], delayId: 0, ended: 0 };
    var table = {
      AmPushLeft: ['x', [0, -W], [W, 0]], AmPushRight: ['x', [0, W], [-W, 0]],
      AmPushUp: ['y', [0, -H], [H, 0]], AmPushDown: ['y', [0, H], [-H, 0]],
      AmSlideLeft: ['x', null, [W, 0]], AmSlideRight: ['x', null, [-W, 0]],
      AmSlideUp: ['y', null, [H, 0]], AmSlideDown: ['y', null, [-H, 0]],
      AmFade: ['o', [1, 0], [0, 1]]
    }[link.animate];
    function ended() {
      if (state.transition !== run || ++run.ended < 2) return;
      stopTransition();
      if (!ctx.dead) fireLoad(built);
    }
    function startImg(p, spec) {
      if (!table || !spec) { ended(); return; }
      var a = new FloatAni(p, table[0]);
      a.isAlive = function () { return state.transition === run; };
      a.write = function (v) { if (isFinite(v)) { p.s[table[0]] = v; place(p); } };
      a.startValue = spec[0];
      a.stopValue = spec[1];
      a.duration = Math.max(0, Number(link.duration) || 0) / 1000;
      a.onFinish = ended;
      run.anis.push(a);
      a.start();
    }
    function go() {
      if (state.transition !== run) return;
      next.box.hidden = false;
      startImg(cur, table && table[1]);
      if (state.transition === run) startImg(next, table && table[2]);
    }
    if (Number(link.delay) > 0) run.delayId = callAfter(Number(link.delay), go, ctx);
    else go();
  }
  function stopTransition() {
    var run = state.transition;
    if (!run) return;
    state.transition = null;
    if (run.delayId) cancelCall(run.delayId);
    run.anis.forEach(function (a) { a.onFinish = null; a.stop(false); });
    if (run.pv.parentNode) run.pv.parentNode.removeChild(run.pv);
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
    if (last) showPage(last.id, null, false);
  }
  // The browser's back and forward buttons.
  function onPopState(ev) {
    var st = ev.state;
    if (!st || typeof st.brimDepth !== 'number' || !st.page) return;
    if (st.brimDepth < state.history.length) { backTo(st.brimDepth); return; }
    if (st.page === state.page) return;
    if (st.brimDepth > state.history.length) state.history.push({ id: state.page });
    showPage(st.page, null, false);
  }

  function followLink(c, link) {
    if (link.target === 'command:back') { goBack(); return; }
    showPage(link.target, { animate: c.links.animate, duration: c.links.duration, delay: c.links.delay }, true);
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
    // A page on its way out takes no input.
    if (ev.__brimHandled || !alive(c)) return;
    var hoverKind = kind === 'mouseenter' || kind === 'mouseleave' || kind === 'hovered';
    var p = hoverKind ? null : ev.brimPoint || localPoint(c, ev);
    if (c.links && domToLink[kind] === c.links.event && p && !c.m.inc) {
      for (var i = 0; i < c.links.items.length; i++) {
        if (inArea(c.links.items[i].area, p)) {
          ev.__brimHandled = true;
          if (kind === 'contextmenu') ev.preventDefault();
          var link = c.links.items[i];
          // A link is followed on the next turn, as in the program.
          callAfter(START_DEFERRAL, function () { followLink(c, link); }, c);
          return;
        }
      }
    }
    // Under a link a click of another kind belongs to the link too: it
    // starts no interaction (entering and leaving still do).
    var pressKind = kind === 'click' || kind === 'dblclick' || kind === 'contextmenu';
    var underLink = pressKind && p && c.links && c.links.items.some(function (l) { return inArea(l.area, p); });
    if (underLink && kind === 'contextmenu') ev.preventDefault();
    var type = domToEvent[kind];
    for (var e = 0; e < c.entries.length && !underLink; e++) {
      var entry = c.entries[e];
      if (p && !inArea(entry.area, p)) continue;
      var event = null;
      for (var k = 0; k < entry.events.length; k++)
        if (entry.events[k].checked && entry.events[k].type === type) { event = entry.events[k]; break; }
      if (!event) continue;
      if (!hoverKind) ev.__brimHandled = true;
      if (kind === 'contextmenu') ev.preventDefault();
      startInteraction(c, event.behaviours[0], type);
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
  // The page's load interactions, component by component in page order.
  function fireLoad(built) {
    // Carousels start playing with the page.
    built.order.forEach(function (c) { if (c.car && alive(c)) carouselPlay(c); });
    built.order.forEach(function (c) {
      if (!alive(c)) return;
      for (var e = 0; e < c.entries.length; e++) {
        var events = c.entries[e].events;
        for (var k = 0; k < events.length; k++)
          if (events[k].checked && events[k].type === 'atLoad') { startInteraction(c, events[k].behaviours[0], 'atLoad'); return; }
        return; // the first entry only
      }
    });
  }

  // ------------------------------------------------------------ runtime
  // Plays a behaviour as the program's interaction runtime does: one worker
  // per behaviour, per checked target and per checked command; targets and
  // commands in sequence or in parallel, each command after its delay;
  // automatic recovery plays a target's commands backwards on every second
  // run, each taking the delay of the one after it; a start waits 10 ms and
  // is refused while its source or a target is busy; "Terminate" stops what
  // other sources run on its target, and a stopped part of a sequence ends
  // the rest of it. A command that cannot act on its target stops the start
  // where it stands: what started before it keeps running, nothing after it
  // starts, and the run ends when what started has ended.
  var START_DEFERRAL = 10;
  var manager = { active: [], finished: [], running: false, loading: [], isTerminate: false };
  var RUNNING = 1, IDLE = 0;
  var FIRE_COMMANDS = { 'Popup State Change': true, 'Switch Stack Panel': true };

  function isComBusy(com) {
    if (!com) return false;
    return manager.active.some(function (w) {
      if (w.state !== RUNNING) return false;
      if (w.source === com) return true;
      return w.items.some(function (t) { return t.state === RUNNING && t.com === com; });
    });
  }
  function hasTerminate(src, targetId) {
    return src.entries.some(function (en) { return en.events.some(function (ev) { return ev.behaviours.some(function (b) {
      return b.targets.some(function (t) { return t.id === targetId && t.commands.some(function (c) { return c.name === 'Terminate'; }); });
    }); }); });
  }

  // The component's side of a start: every target must be on the page;
  // each command's delay is taken afresh.
  function startInteraction(src, beh, type, rootSource) {
    if (!beh) return;
    for (var i = 0; i < beh.targets.length; i++) {
      var com = state.coms[beh.targets[i].id];
      if (!com) { fail('a target of the interaction of "' + src.m.id + '" is not on the page'); return; }
    }
    beh.targets.forEach(function (t) {
      t.com = state.coms[t.id];
      t.source = src;
      t.commands.forEach(function (c) { c.usedDelay = Number(c.p.Delay) || 0; });
    });
    managerStart(type, src, beh, rootSource);
  }

  function managerStart(type, src, beh) {
    if (!beh || !src || isComBusy(src)) return;
    var first = null;
    for (var i = beh.targets.length - 1; i >= 0; i--) {
      var t = beh.targets[i];
      first = t;
      if (t.com && isComBusy(t.com) && !hasTerminate(src, t.com.m.id)) return;
    }
    if (type === 'atLoad' && first) {
      var id = first.com ? first.com.m.id : first.id;
      if (manager.loading.indexOf(id) >= 0) return;
      manager.loading.push(id);
    }
    manager.isTerminate = false;
    var firstCom = first ? first.com : null;
    callAfter(START_DEFERRAL, function () { deferredStart(src, beh, firstCom); }, state.ctx);
  }
  function deferredStart(src, beh, firstCom) {
    function dropped() {
      if (manager.active.some(function (w) { return w.state === RUNNING; })) return;
      manager.running = false;
      manager.finished = [];
      manager.loading = [];
    }
    if (!alive(src)) { dropped(); return; }
    var targetBusy = firstCom && isComBusy(firstCom) && !hasTerminate(src, firstCom.m.id);
    if (targetBusy || isComBusy(src)) { dropped(); return; }
    manager.active = manager.active.filter(function (w) { return w.state !== IDLE; });
    manager.finished = [];
    if (manager.isTerminate || !beh) { dropped(); return; }
    var w = new BehaviourWorker(src);
    manager.active.push(w);
    manager.running = true;
    w.onFinish = workerFinished;
    w.start(beh);
  }
  function workerFinished(w, byTerminate) {
    if (!manager.running || manager.finished.indexOf(w) >= 0) return;
    manager.finished.push(w);
    afterInteraction(w.source, byTerminate);
    for (var i = 0; i < manager.active.length; i++)
      if (manager.finished.indexOf(manager.active[i]) < 0) return;
    manager.running = false;
    manager.finished = [];
    manager.loading = [];
  }
  function terminateByTarget(src, com) {
    if (!manager.running || !com) return;
    var found = [];
    manager.active.forEach(function (w) {
      w.items.forEach(function (t) { if (t.t.id === com.m.id && t.source !== src && found.indexOf(t) < 0) found.push(t); });
    });
    found.forEach(function (t) { t.terminate(); });
  }

  function BehaviourWorker(source) {
    this.source = source; this.items = []; this.state = IDLE; this.finished = []; this.terminating = false;
    this.mode = 'emSequence'; this.beh = null; this.onFinish = null;
  }
  BehaviourWorker.prototype.reset = function () { this.state = IDLE; this.terminating = false; this.finished = []; };
  BehaviourWorker.prototype.start = function (beh) {
    this.beh = beh;
    if (!beh || this.state === RUNNING) return;
    this.reset();
    this.items = [];
    var self = this;
    try {
      this.mode = beh.mode;
      beh.targets.forEach(function (t) {
        if (!t.checked) return;
        var w = new TargetWorker(t);
        w.onFinish = function (x, term) { self.targetFinished(x, term); };
        self.items.push(w);
      });
      if (!this.items.length) { this.finish(false); return; }
      this.state = RUNNING;
      if (this.mode === 'emParallel') {
        var items = this.items.slice();
        for (var i = 0; i < items.length; i++) {
          if (this.state !== RUNNING) break;
          // What started before the rejected command keeps running; nothing
          // after it starts.
          if (!items[i].start()) { this.cut(i); return; }
        }
      } else if (!this.items[0].start()) {
        this.cut(0);
      }
    } catch (e) {
      fail(String(e && e.message ? e.message : e));
      this.finish(false);
    }
  };
  BehaviourWorker.prototype.targetFinished = function (w, term) {
    if (this.state !== RUNNING || this.finished.indexOf(w) >= 0) return;
    this.finished.push(w);
    var n = this.items.length, done = this.finished.length;
    if (done >= n) { if (this.beh) this.beh.isLoop = false; this.finish(term); return; }
    if (this.mode !== 'emSequence' || this.terminating) return;
    if (term) { this.terminate(); return; }
    var next = this.items[done];
    // Later in a sequence a rejected command only has no effect.
    if (!next.start()) next.settleCut();
  };
  BehaviourWorker.prototype.cut = function (i) {
    var rejected = this.items[i];
    var keep = rejected.ranAnything() ? i + 1 : i;
    this.items.splice(keep);
    // Nothing ran: the end is reported, so the manager does not wait.
    if (!this.items.length) { this.finish(false); return; }
    if (keep > i) rejected.settleCut();
    if (this.state === RUNNING && this.finished.length >= this.items.length) {
      if (this.beh) this.beh.isLoop = false;
      this.finish(false);
    }
  };
  BehaviourWorker.prototype.finish = function (term) { this.reset(); if (this.onFinish) this.onFinish(this, term); };
  BehaviourWorker.prototype.terminate = function () {
    if (this.state !== RUNNING) { this.finish(true); return; }
    this.terminating = true;
    var self = this;
    this.items.slice().forEach(function (w) { if (self.state === RUNNING) w.terminate(); });
  };

  function TargetWorker(t) {
    this.t = t; this.com = t.com; this.source = t.source; this.items = []; this.state = IDLE; this.finished = [];
    this.terminating = false; this.mode = t.mode; this.recovery = false; this.cutShort = false; this.onFinish = null;
  }
  TargetWorker.prototype.rotateDelays = function (toFront) {
    var cmds = this.t.commands, n = cmds.length, i;
    if (n < 2) return;
    if (toFront) {
      var first = cmds[0].usedDelay;
      for (i = 0; i < n - 1; i++) cmds[i].usedDelay = cmds[i + 1].usedDelay;
      cmds[n - 1].usedDelay = first;
    } else {
      var last = cmds[n - 1].usedDelay;
      for (i = n - 1; i > 0; i--) cmds[i].usedDelay = cmds[i - 1].usedDelay;
      cmds[0].usedDelay = last;
    }
  };
  // False when a command is rejected while starting: the commands started
  // before it keep running, the rest never runs, and the end is left to
  // settleCut.
  TargetWorker.prototype.start = function () {
    if (this.state === RUNNING) return true;
    var self = this, t = this.t;
    this.state = IDLE; this.terminating = false; this.cutShort = false; this.finished = []; this.items = [];
    this.mode = t.mode;
    this.recovery = t.recovery && t.shouldRecover;
    if (this.recovery && this.mode === 'emSequence') this.rotateDelays(true);
    t.commands.forEach(function (c) {
      if (!c.checked || !PARSERS[c.name]) return;
      var w = new CommandWorker(c, self.com, self.recovery, self.source);
      w.onFinish = function (x, term) { self.commandFinished(x, term); };
      self.items.push(w);
    });
    if (!this.items.length) { this.finish(false); return true; }
    this.state = RUNNING;
    if (this.mode === 'emParallel') {
      var items = this.items.slice();
      for (var i = 0; i < items.length; i++) {
        if (this.state !== RUNNING) break;
        if (!items[i].start()) { this.cut(i); return false; }
      }
    } else if (!(this.recovery ? this.items[this.items.length - 1] : this.items[0]).start()) {
      // The first of a sequence: nothing of it has run.
      this.cut(0);
      return false;
    }
    return true;
  };
  TargetWorker.prototype.cut = function (i) {
    // Commands from the rejected one on never ran: they are not waited for.
    this.cutShort = true;
    this.items.splice(i);
    if (!this.items.length) this.state = IDLE;
  };
  TargetWorker.prototype.ranAnything = function () { return this.items.length > 0; };
  // After a rejected start: ends now when nothing is left running.
  TargetWorker.prototype.settleCut = function () {
    if (!this.items.length) { this.finish(false); return; }
    if (this.state === RUNNING && this.finished.length >= this.items.length) this.complete(false);
  };
  TargetWorker.prototype.commandFinished = function (w, term) {
    if (this.state !== RUNNING || this.finished.indexOf(w) >= 0) return;
    this.finished.push(w);
    var n = this.items.length, done = this.finished.length;
    if (done >= n) { this.complete(term); return; }
    if (this.mode !== 'emSequence' || this.terminating) return;
    if (term) { this.terminate(); return; }
    var next = this.recovery ? n - done - 1 : done;
    if (next >= 0 && next < n) {
      var c = this.items[next];
      // Later in a sequence a rejected command only has no effect.
      if (!c.start()) this.commandFinished(c, false);
    }
  };
  TargetWorker.prototype.complete = function (term) {
    var t = this.t;
    t.isLoop = false;
    // A run cut short is no full run: its recovery turn stays.
    if (t.recovery && !this.cutShort) {
      if (this.recovery && this.mode === 'emSequence') this.rotateDelays(false);
      t.shouldRecover = !t.shouldRecover;
    }
    this.finish(term);
  };
  TargetWorker.prototype.finish = function (term) {
    this.state = IDLE; this.terminating = false; this.finished = [];
    if (this.onFinish) this.onFinish(this, term);
  };
  TargetWorker.prototype.terminate = function () {
    if (this.state !== RUNNING) { this.finish(true); return; }
    this.terminating = true;
    var self = this;
    this.items.slice().forEach(function (w) { if (self.state === RUNNING) w.terminate(); });
  };

  function CommandWorker(cmd, com, recovery, source) {
    this.cmd = cmd; this.com = com; this.recovery = recovery; this.source = source; this.state = IDLE;
    this.anis = []; this.done = []; this.anyTerm = false; this.delayId = 0; this.plan = null; this.animated = false;
    this.onFinish = null;
  }
  // False when the parser rejects the command: nothing ran and nothing is
  // reported.
  CommandWorker.prototype.start = function () {
    if (this.state === RUNNING) return true;
    this.anis = []; this.done = []; this.anyTerm = false; this.state = IDLE;
    var self = this;
    this.plan = { anis: [], direct: null, begin: null, end: null };
    try {
      PARSERS[this.cmd.name](this.cmd, this.com, this.recovery, this.plan, this.source);
    } catch (e) {
      // A target of the wrong kind (read from a damaged file): the caller
      // decides what else runs.
      fail(String(e && e.message ? e.message : e));
      this.plan = { anis: [], direct: null, begin: null, end: null };
      return false;
    }
    this.anis = this.plan.anis;
    this.state = RUNNING;
    this.animated = needsAnimation(this.cmd);
    if (this.animated && !this.anis.length) { this.anis = []; this.finish(false); return true; }
    var delay = this.cmd.usedDelay;
    var act = function () { self.delayId = 0; if (self.animated) self.runAnis(); else self.actDirectly(); };
    if (delay < 1) act();
    else this.delayId = callAfter(delay, act, state.ctx);
    return true;
  };
  CommandWorker.prototype.runAnis = function () {
    if (this.state !== RUNNING) return;
    if (!alive(this.com)) { this.anis = []; this.finish(true); return; }
    if (this.plan.begin) guarded(this.plan.begin);
    var self = this;
    this.anis.forEach(function (a) {
      if (a.duration === 0) a.duration = 0.001;
      a.onFinish = function (x) { self.aniFinished(x); };
    });
    this.anis.slice().forEach(function (a) { if (self.state === RUNNING) a.start(); });
  };
  CommandWorker.prototype.actDirectly = function () {
    if (this.state !== RUNNING) return;
    if (!alive(this.com)) { this.finish(true); return; }
    var proc = this.plan.direct;
    if (FIRE_COMMANDS[this.cmd.name]) {
      // The component plays its own interaction: this command is done.
      this.finish(false);
      if (proc && alive(this.com)) guarded(proc);
      return;
    }
    if (proc) guarded(proc);
    this.finish(false);
  };
  CommandWorker.prototype.aniFinished = function (a) {
    if (this.state !== RUNNING || this.done.indexOf(a) >= 0) return;
    this.done.push(a);
    if (a.byTerminate) this.anyTerm = true;
    if (this.done.length < this.anis.length) return;
    var term = this.anyTerm, end = this.plan.end;
    this.anis = []; this.done = [];
    this.state = IDLE;
    if (!term && alive(this.com) && this.animated && end) guarded(end);
    this.finish(term);
  };
  CommandWorker.prototype.finish = function (term) { this.state = IDLE; if (this.onFinish) this.onFinish(this, term); };
  CommandWorker.prototype.terminate = function () {
    if (this.state !== RUNNING) { this.finish(true); return; }
    if (this.delayId && isPending(this.delayId)) {
      cancelCall(this.delayId);
      this.delayId = 0;
      this.anis = [];
      this.finish(true);
      return;
    }
    var self = this;
    this.anis.slice().forEach(function (a) { if (self.state === RUNNING && a.running) a.terminate(); });
    if (this.state === RUNNING) { this.anis = []; this.finish(true); }
  };

  function num(v) { var n = Number(v); return isFinite(n) ? n : 0; }
  function int(v) { return Math.round(num(v)); }
  function needsAnimation(cmd) { return int(cmd.p.AniInterpolation) !== 0; }
  // The animations of a command, one per property that changes, as the
  // program makes them.
  function floatAnis(plan, cmd, com, props, tos, froms) {
    var p = cmd.p;
    props.forEach(function (prop, i) {
      var a = new FloatAni(com, prop);
      a.duration = num(p.AniDuration) / 1000;
      a.fromCurrent = p.ValueFromCurrent === true;
      a.startValue = froms[i];
      a.stopValue = tos[i];
      a.out = p.AniInterpolationTypeOut === true;
      a.curve = int(p.AniInterpolation);
      if (!easeIn[a.curve]) a.curve = 1;
      a.autoReverse = p.AniAutoReverse === true;
      a.loop = p.AniLoop === true;
      plan.anis.push(a);
    });
  }
  // Position and a pair of properties (size or scale): animated where they
  // change, else set at once.
  function moveAndPair(plan, cmd, com, moves, fromPos, toPos, names, from, to) {
    if (needsAnimation(cmd)) {
      var props = [], tos = [], froms = [];
      var add = function (n, f, t) { if (f === t) return; props.push(n); froms.push(f); tos.push(t); };
      if (moves) { add('x', fromPos.x, toPos.x); add('y', fromPos.y, toPos.y); }
      add(names[0], from.x, to.x);
      add(names[1], from.y, to.y);
      floatAnis(plan, cmd, com, props, tos, froms);
      return;
    }
    plan.direct = function () {
      if (moves) { com.s.x = toPos.x; com.s.y = toPos.y; }
      com.s[names[0]] = to.x;
      com.s[names[1]] = to.y;
      applyState(com);
    };
  }

  var anchors = [[0, 0], [1, 0], [0, 1], [1, 1], [0.5, 0.5], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];
  var scaleAnchors = [[0.5, 0.5], [0, 0], [1, 0], [0, 1], [1, 1], [0, 0.5], [1, 0.5], [0.5, 0], [0.5, 1]];

  // Commands that need a target of a kind: checked when a behaviour starts.
  function checkTarget(name, com) {
    var kind = com && com.m.kind;
    if (name === 'Popup State Change' && kind !== 'popup' && kind !== 'hover')
      throw new Error("This command''s target component must be a TBrimPopupPanelBase type.");
    if (name === 'Hover' && kind !== 'hover')
      throw new Error("This command''s target component must be a TBrimHoverPanel type.");
    if (name === 'Scroll Position' && kind !== 'scroll')
      throw new Error("This command''s target component must be a TBrimScrollView type.");
  }

  var PARSERS = {
    'Move': function (cmd, com, recovery, plan) {
      var p = cmd.p, s = com.s, from, to;
      if (recovery) {
        if (!cmd.rec) return;
        from = cmd.rec.from; to = cmd.rec.to;
      } else {
        from = p.ValueFromCurrent === true ? { x: s.x, y: s.y } : { x: num(p.FromX), y: num(p.FromY) };
        var mode = int(p.MoveMode);
        if (mode === 0) to = { x: from.x + num(p.ByX), y: from.y + num(p.ByY) };
        else if (mode === 1) to = { x: num(p.ToX), y: num(p.ToY) };
        else if (mode === 2) to = { x: int(p.MovePlaceHori) === 0 ? s.x - s.w : s.x + s.w, y: s.y };
        else to = { x: s.x, y: int(p.MovePlaceVert) === 2 ? s.y - s.h : s.y + s.h };
        cmd.rec = { from: to, to: from };
      }
      if (needsAnimation(cmd)) { floatAnis(plan, cmd, com, ['x', 'y'], [to.x, to.y], [from.x, from.y]); return; }
      plan.direct = function () { s.x = to.x; s.y = to.y; applyState(com); };
    },
    'Change Visibility': function (cmd, com, recovery, plan) {
      var p = cmd.p, s = com.s, v;
      var forceFromInit = p.ForceFromInitValue === true, forceSetVisible = p.ForceSetVisible === true;
      if (recovery) {
        if (!cmd.rec) return;
        v = cmd.rec.v;
      } else {
        v = int(p.Value);
        cmd.rec = { v: v === 0 ? 1 : v === 1 ? 0 : 2 };
      }
      var init = com.initOpacity, animated = needsAnimation(cmd);
      var apply = function () {
        if (v === 1) s.shown = false;
        else if (v === 0) { s.shown = true; s.o = init; }
        else s.shown = animated ? s.o !== 0 : !s.shown;
        if (forceSetVisible) s.vis = s.shown;
        applyState(com);
      };
      if (!animated) { plan.direct = apply; return; }
      var O = 0;
      if (v === 1) { if (forceFromInit) s.shown = true; }
      else if (v === 0) { if (forceFromInit) s.shown = false; if (!s.shown) s.o = 0; O = init; }
      else if (!s.shown) { s.o = 0; O = init; }
      applyState(com);
      if (v !== 1) plan.begin = function () { if (!s.shown) { s.vis = true; s.shown = true; applyState(com); } };
      plan.end = apply;
      floatAnis(plan, cmd, com, ['o'], [O], [s.o]);
    },
    'Rotate': function (cmd, com, recovery, plan) {
      var p = cmd.p, s = com.s, from, to;
      if (recovery) {
        if (!cmd.rec) return;
        from = cmd.rec.fa; to = cmd.rec.ta;
      } else {
        from = p.ValueFromCurrent === true ? s.r : num(p.FromAngle);
        s.r = from;
        var a = num(p.ToAngle);
        to = int(p.ValueMode) !== 0 ? a : int(p.RotateDirection) === 1 ? from - a : from + a;
        var cm = int(p.CenterMode);
        var centre = cm === 9 ? [s.w > 0 ? num(p.RotateCenterX) / s.w : 0.5, s.h > 0 ? num(p.RotateCenterY) / s.h : 0.5]
                              : (cm >= 0 && cm <= 8 ? anchors[cm] : anchors[4]);
        s.rcx = centre[0]; s.rcy = centre[1];
        applyState(com);
        cmd.rec = { fa: to, ta: from };
      }
      if (needsAnimation(cmd)) { floatAnis(plan, cmd, com, ['r'], [to], [from]); return; }
      plan.direct = function () { s.r = to; applyState(com); };
    },
    'Resize': function (cmd, com, recovery, plan) {
      var p = cmd.p, s = com.s, d = int(p.ResizeDirection), fp, tp, fs, ts;
      if (recovery) {
        if (!cmd.rec) return;
        fp = cmd.rec.fp; tp = cmd.rec.tp; fs = cmd.rec.fs; ts = cmd.rec.ts;
      } else {
        var fromCurrent = p.ValueFromCurrent === true, w = s.w, h = s.h;
        fs = fromCurrent ? { x: w, y: h } : { x: num(p.FromWidth), y: num(p.FromHeight) };
        var val = { x: num(p.ToWidth), y: num(p.ToHeight) };
        ts = int(p.ValueMode) === 1 ? val : { x: fs.x + val.x, y: fs.y + val.y };
        ts = { x: Math.max(ts.x, com.m.minW || 0), y: Math.max(ts.y, com.m.minH || 0) };
        var a = d >= 0 && d <= 8 ? anchors[d] : anchors[4];
        var P = { x: s.x + w * a[0], y: s.y + h * a[1] };
        fp = fromCurrent ? { x: s.x, y: s.y } : { x: P.x - fs.x * a[0], y: P.y - fs.y * a[1] };
        tp = { x: P.x - ts.x * a[0], y: P.y - ts.y * a[1] };
        cmd.rec = { fp: tp, tp: fp, fs: ts, ts: fs };
      }
      moveAndPair(plan, cmd, com, d !== 0, fp, tp, ['w', 'h'], fs, ts);
    },
    'Scale': function (cmd, com, recovery, plan) {
      var p = cmd.p, s = com.s, d = int(p.ScaleDirection), fp, tp, fs, ts;
      if (recovery) {
        if (!cmd.rec) return;
        fp = cmd.rec.fp; tp = cmd.rec.tp; fs = cmd.rec.fs; ts = cmd.rec.ts;
      } else {
        var fromCurrent = p.ValueFromCurrent === true, cur = { x: s.sx, y: s.sy };
        fs = fromCurrent ? cur : { x: num(p.FromScaleX), y: num(p.FromScaleY) };
        var val = { x: num(p.ToScaleX), y: num(p.ToScaleY) };
        ts = int(p.ValueMode) === 1 ? val : { x: fs.x * val.x, y: fs.y * val.y };
        var a = d >= 0 && d <= 8 ? scaleAnchors[d] : scaleAnchors[0], custom = d === 9, here = { x: s.x, y: s.y };
        if (fromCurrent) {
          fp = here;
          tp = custom ? { x: num(p.ToX), y: num(p.ToY) }
                      : { x: here.x + (cur.x - ts.x) * s.w * a[0], y: here.y + (cur.y - ts.y) * s.h * a[1] };
        } else {
          tp = here;
          fp = custom ? { x: num(p.FromX), y: num(p.FromY) }
                      : { x: here.x + (cur.x - fs.x) * s.w * a[0], y: here.y + (cur.y - fs.y) * s.h * a[1] };
        }
        cmd.rec = { fp: tp, tp: fp, fs: ts, ts: fs };
      }
      moveAndPair(plan, cmd, com, d !== 1, fp, tp, ['sx', 'sy'], fs, ts);
    },
    'Terminate': function (cmd, com, recovery, plan, source) {
      plan.direct = function () { terminateByTarget(source, com); };
    },
    'Popup State Change': function (cmd, com, recovery, plan, source) {
      checkTarget(cmd.name, com);
      plan.direct = function () {
        var v;
        if (recovery) {
          if (!cmd.rec) return;
          v = cmd.rec.v;
        } else {
          v = int(cmd.p.Value);
          cmd.rec = { v: v === 0 ? 1 : v === 1 ? 0 : 2 };
        }
        runPanel(com, v, source);
      };
    },
    'Hover': function (cmd, com, recovery, plan, source) {
      checkTarget(cmd.name, com);
      var v = int(cmd.p.Value);
      // The panel is this command's own target, busy until the command ends:
      // it opens all the same, as in the program.
      plan.direct = function () { runPanel(com, v, source, true); };
    },
    'Switch Stack Panel': function (cmd, com, recovery, plan) {
      if (com.m.kind !== 'content') return;
      var idx;
      if (recovery) {
        if (!cmd.rec) return;
        idx = cmd.rec.v;
      } else {
        cmd.rec = { v: com.s.sel };
        idx = int(cmd.p.SelecedIndex);
      }
      plan.direct = function () {
        var items = com.m.items || [];
        if (!(idx >= 0 && idx < items.length)) { toast('The target layer does not exist.'); return; }
        if (idx === com.s.sel) return;
        switchContent(com, idx);
      };
    },
    'Scroll Position': function (cmd, com, recovery) {
      checkTarget(cmd.name, com);
      if (com.m.canV === false) return;
      var pos;
      if (recovery) {
        if (!cmd.rec) return;
        pos = cmd.rec.v;
      } else {
        cmd.rec = { v: com.s.scrollY };
        var range = (com.m.ch || com.m.h) - (com.m.vh || com.m.h), to = int(cmd.p.ScrollTo);
        pos = to === 1 ? roundHalfEven(range / 2) : to === 2 ? range : 0;
      }
      // The scroll happens while the command is parsed, before its delay.
      setScroll(com, Math.max(0, pos));
    },
    'Set Color': function (cmd, com, recovery, plan) { lookCommand('color', cmd, com, recovery, plan); },
    'Set Text Color': function (cmd, com, recovery, plan) { lookCommand('textColor', cmd, com, recovery, plan); },
    'Set Text': function (cmd, com, recovery, plan) { lookCommand('text', cmd, com, recovery, plan); }
  };
  function roundHalfEven(v) {
    var f = Math.floor(v), d = v - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return f % 2 === 0 ? f : f + 1;
  }
  function lookCommand(key, cmd, com, recovery, plan) {
    var s = com.s;
    if (s[key] === undefined || s[key] === null) return;
    var nv;
    if (recovery) {
      if (!cmd.rec) return;
      nv = cmd.rec.v;
    } else {
      var to = cmd.p.ToValue;
      nv = key === 'text' ? String(to === undefined || to === null ? '' : to) : num(to) >>> 0;
      cmd.rec = { v: s[key] };
    }
    plan.direct = function () {
      s[key] = nv;
      if (key === 'text' && com.field) { com.field.value = nv; com.typed = true; s.editing = true; }
      applyState(com);
    };
  }

  // What ends with an interaction: a popup or hover panel whose own
  // interaction ends closes unless it was opened to stay.
  function afterInteraction(src, byTerminate) {
    if (!src || (src.m.kind !== 'popup' && src.m.kind !== 'hover') || !src.panelRun) return;
    var run = src.panelRun;
    src.panelRun = null;
    if (byTerminate || !run.open) setOpen(src, false);
  }

  // ------------------------------------------------------------ popup and hover panels
  // A popup or hover panel opens or closes on its own interaction, which
  // starts like any other (10 ms later); its content is placed by the
  // position policy and comes in with the panel's animation (fade, zoom,
  // move up/down/left/right to the page's edge, expand down/right); it
  // closes at once.
  function runPanel(com, v, source, ownTarget) {
    var open = v === 0 ? true : v === 1 ? false : !com.toggled;
    com.toggled = open;
    if (source && source !== com) com.interactiveSource = source;
    if (com.m.kind === 'hover' && open) com.hoverSource = source;
    if (!ownTarget && isComBusy(com)) return;
    com.panelRun = { open: open };
    callAfter(START_DEFERRAL, function () {
      if (!alive(com)) return;
      if (open) setOpen(com, true, com.interactiveSource);
      else setOpen(com, false);
      com.panelRun = null;
    }, com);
  }
  // The content's page position as the popup's position policy puts it.
  function popupPlace(com, ct, src, pw, ph) {
    var pl = com.m.place || {}, x = ct.m.x, y = ct.m.y, w = ct.m.w, h = ct.m.h, mg = Number(pl.margin) || 0;
    var clip = clipArea();
    if (!pl.policy && clip && isTouchProject()) {
      // Free: opened from inside the page's clip area, the content follows
      // its scroll; otherwise it is kept on the screen.
      var inClip = false;
      for (var c = src; c; c = c.m.p ? state.coms[c.m.p] : null) if (c === clip) { inClip = true; break; }
      if (inClip) y -= clip.s.scrollY;
      else if (y + h > ph) y = Math.max(0, ph - h);
    } else if (pl.policy === 1) {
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
  // Opens or closes a popup as its own interaction plays it in the preview:
  // the background shows (fading in over 200 ms when it fades) and the
  // content comes in with its animation after the popup's delay; a sliding
  // drawer slides in by its width from just outside the page edge it
  // belongs to, in 200 ms. Closing hides the content at once (the drawer
  // slides out first) and fades the background out when it fades. Once
  // open, the popup listens to presses beside it.
  function setOpen(com, open, src) {
    var s = com.s, m = com.m;
    if (com.openAnis) com.openAnis.forEach(function (a) { a.onFinish = null; a.stop(false); });
    com.openAnis = [];
    com.hooked = false;
    com.downCom = null;
    var ct = m.content ? state.coms[m.content] : null;
    var bg = m.bg ? state.coms[m.bg] : null;
    var man = (data.pages && data.pages[state.page]) || {}, pw = man.w || 0, ph = man.h || 0;
    var cs = ct ? ct.s : null;
    var pending = 0;
    function ani(target, prop, from, to, ms, done) {
      var a = new FloatAni(target, prop);
      a.startValue = from;
      a.stopValue = to;
      a.duration = Math.max(ms, 1) / 1000;
      pending++;
      a.onFinish = function () { if (--pending === 0 && done) done(); };
      com.openAnis.push(a);
      a.start();
    }
    if (!open) {
      com.toggled = false;
      var closed = function () {
        if (ct) {
          cs.x = ct.m.x; cs.y = ct.m.y; cs.w = ct.m.w; cs.h = ct.m.h; cs.sx = ct.m.sx || 1; cs.sy = ct.m.sy || 1;
          cs.o = ct.initOpacity;
          cs.shown = false;
          applyState(ct);
        }
        if (bg) { bg.s.shown = false; bg.s.o = bg.initOpacity; applyState(bg); }
        s.shown = false;
        applyState(com);
      };
      var out = false;
      if (ct && m.drawer && cs.shown) {
        var by = m.drawer === 'R' ? ct.m.w : -ct.m.w;
        var slide = function () { if (alive(com) && !com.toggled) ani(ct, 'x', cs.x, cs.x + by, DRAWER_MS, closed); };
        var wait = Math.max(0, Number(m.aniDelay) || 0);
        out = true;
        if (wait) { pending++; callAfter(wait, function () { pending--; slide(); }, com); } else slide();
      } else if (ct) {
        cs.shown = false;
        applyState(ct);
      }
      if (bg && m.bgFade && bg.s.shown) {
        out = true;
        ani(bg, 'o', bg.s.o, 0, BACKGROUND_FADE_MS, closed);
      }
      if (!out) closed();
      return;
    }
    var at = ct ? popupPlace(com, ct, src, pw, ph) : null;
    if (ct && m.drawer) at = { x: m.drawer === 'R' ? pw : -ct.m.w, y: ct.m.y };
    if (ct) {
      cs.x = at.x; cs.y = at.y; cs.w = ct.m.w; cs.h = ct.m.h; cs.sx = ct.m.sx || 1; cs.sy = ct.m.sy || 1;
      cs.o = ct.initOpacity;
      cs.shown = true;
      applyState(ct);
    }
    s.shown = true;
    s.o = com.initOpacity || 1;
    applyState(com);
    var hook = function () { if (alive(com) && com.toggled) com.hooked = true; };
    if (ct) ct.box.style.pointerEvents = 'auto';
    if (bg) {
      bg.box.style.pointerEvents = m.bgHit ? 'auto' : 'none';
      bg.s.shown = true;
      bg.s.o = bg.initOpacity;
      applyState(bg);
      if (m.bgFade) ani(bg, 'o', 0, bg.initOpacity, BACKGROUND_FADE_MS, hook);
    }
    var kind = m.drawer ? -1 : m.ani === undefined ? 1 : Number(m.ani);
    var delay = Math.max(0, Number(m.aniDelay) || 0);
    var comeIn = function () {
      if (!ct && kind !== 0) { ani(com, 'o', 0, com.initOpacity || 1, m.aniMs || 200, hook); return; }
      var ms = Math.max(Number(m.aniMs) || 200, 1);
      switch (kind) {
      case -1: ani(ct, 'x', at.x, at.x + (m.drawer === 'R' ? -ct.m.w : ct.m.w), DRAWER_MS, hook); break;
      case 0: break;
      case 1: ani(ct, 'o', 0, ct.initOpacity || 1, ms, hook); break;
      case 2:
        cs.sx = 0; cs.sy = 0; cs.x = at.x + ct.m.w / 2; cs.y = at.y + ct.m.h / 2;
        ani(ct, 'sx', 0, 1, ms, hook); ani(ct, 'sy', 0, 1, ms, hook);
        ani(ct, 'x', at.x + ct.m.w / 2, at.x, ms, hook); ani(ct, 'y', at.y + ct.m.h / 2, at.y, ms, hook);
        break;
      case 3: ani(ct, 'y', ph, ph - ct.m.h, ms, hook); break;
      case 4: ani(ct, 'y', -ct.m.h, 0, ms, hook); break;
      case 5: ani(ct, 'x', pw, pw - ct.m.w, ms, hook); break;
      case 6: ani(ct, 'x', -ct.m.w, 0, ms, hook); break;
      case 7: ani(ct, 'h', ct.m.minH || 0, ct.m.h, ms, hook); break;
      default: ani(ct, 'w', ct.m.minW || 0, ct.m.w, ms, hook); break;
      }
      if (!pending) hook();
    };
    if (delay && ct && kind !== -1) {
      // The content comes after the panel's delay.
      cs.shown = false;
      applyState(ct);
      pending++;
      callAfter(delay, function () { pending--; if (com.toggled) { cs.shown = true; applyState(ct); comeIn(); } }, com);
      return;
    }
    if (delay && kind === -1) {
      // The drawer waits just outside the page.
      pending++;
      callAfter(delay, function () { pending--; if (com.toggled) comeIn(); }, com);
      return;
    }
    comeIn();
  }
  var DRAWER_MS = 200, BACKGROUND_FADE_MS = 200;

  // A press anywhere while a popup is open, as the popup's own hook sees it
  // in the preview: outside its content (or anywhere, as its setting says)
  // it closes, unless the press is on what opens it or on a link in its
  // area, which the click follows; closed by a press anywhere, it passes
  // the click on to what lies under the pointer.
  function onRootMouseDown(ev) {
    if (ev.button !== 0 || !state.current) return;
    // An open drop-down closes on a press beside its box and its list.
    Object.keys(state.coms).forEach(function (id) {
      var c = state.coms[id];
      if (c.m.kind !== 'combo' || !c.s.open) return;
      var dd = state.coms[c.m.dd];
      var inBox = function (b, inset) {
        var r = b.getBoundingClientRect();
        return ev.clientX >= r.left + inset && ev.clientX < r.right - inset && ev.clientY >= r.top + inset && ev.clientY < r.bottom - inset;
      };
      if (!inBox(c.box, 1) && !(dd && inBox(dd.box, 0))) setDropDown(c, false);
    });
    if (manager.running) return;
    Object.keys(state.coms).forEach(function (id) {
      var com = state.coms[id];
      if (!com.hooked || !com.s.shown || !alive(com)) return;
      var mode = com.m.closeBy === undefined ? 1 : com.m.closeBy;
      var v = state.current.view.getBoundingClientRect();
      var p = { x: ev.clientX - v.left, y: ev.clientY - v.top };
      var hit = hitAt(com, ev.clientX, ev.clientY);
      var ct = com.m.content ? state.coms[com.m.content] : null;
      var area = null;
      if (mode === 2) area = { l: 0, t: 0, r: v.width, b: v.height };
      else if (mode === 1 && ct) {
        var r = ct.box.getBoundingClientRect();
        area = { l: Math.max(0, r.left - v.left), t: Math.max(0, r.top - v.top),
                 r: Math.min(v.width, r.right - v.left), b: Math.min(v.height, r.bottom - v.top) };
      }
      var inside = !!area && p.x >= area.l && p.x < area.r && p.y >= area.t && p.y < area.b;
      if (hit && inside && !hit.m.inc && hit.links) {
        var lp = localPoint(hit, ev);
        if (hit.links.items.some(function (l) { return inArea(l.area, lp); })) return;
      }
      if (isOpenerAt(com, ev.clientX, ev.clientY)) return;
      if (mode === 2) {
        com.downCom = hit;
        com.downPoint = hit ? localPoint(hit, ev) : null;
        closeByClick(com);
      } else if (mode === 1 && !inside) {
        closeByClick(com);
      }
    });
  }
  // A drop-down's list lies under its box, or above it when it would reach
  // past the page's bottom from the lower half of the page, over everything.
  function setDropDown(c, open) {
    var dd = state.coms[c.m.dd];
    if (!dd || !alive(c)) return;
    c.s.open = open && c.s.shown;
    dd.s.x = dd.m.x;
    dd.s.y = dd.m.y;
    if (c.s.open) {
      var v = state.current.view.getBoundingClientRect(), r = c.box.getBoundingClientRect();
      var man = (data.pages && data.pages[state.page]) || {}, ph = man.h || 0, base = c.m.baseH || 0;
      var top = r.top - v.top + base;
      dd.s.x = 0;
      dd.s.y = base;
      if (top + dd.m.h > ph && top + base / 2 > ph / 2) dd.s.y = -dd.m.h;
    }
    dd.s.shown = c.s.open;
    dd.box.style.zIndex = c.s.open ? '4' : '';
    applyState(dd);
  }
  function onRootMouseUp(ev) {
    // A row released on in an open drop-down becomes its text.
    Object.keys(state.coms).forEach(function (id) {
      var c = state.coms[id];
      if (c.m.kind !== 'combo' || !c.s.open) return;
      var dd = state.coms[c.m.dd], input = state.coms[c.m.input];
      if (!dd) return;
      var r = dd.box.getBoundingClientRect();
      if (!(ev.clientX >= r.left && ev.clientX < r.right && ev.clientY >= r.top && ev.clientY < r.bottom)) return;
      var row = dd.s.row;
      if (input && row >= 0 && row < (c.m.rows || []).length) { input.s.text = c.m.rows[row]; applyState(input); }
      setDropDown(c, false);
    });
    Object.keys(state.coms).forEach(function (id) {
      var com = state.coms[id], down = com.downCom;
      com.downCom = null;
      if (down && alive(down)) fireAt(down, 'atClick', com.downPoint);
    });
  }
  function closeByClick(com) {
    com.hooked = false;
    runPanel(com, 1, null);
  }
  // The topmost component of the page under a point, the popup itself aside
  // (its content is a component of the page while it is open).
  function hitAt(popup, x, y) {
    var els = doc.elementsFromPoint ? doc.elementsFromPoint(x, y) : [];
    for (var i = 0; i < els.length; i++) {
      var box = els[i].closest ? els[i].closest('.com') : null;
      if (!box) continue;
      var c = state.coms[box.getAttribute('data-com-id')];
      while (c && c.m.p) {
        var parent = state.coms[c.m.p];
        if (!parent || parent.m.kind === 'popup' || parent.m.kind === 'hover') break;
        c = parent;
      }
      if (!c || c === popup || c.m.id === popup.m.bg) continue;
      if (c.m.p && state.coms[c.m.p] && state.coms[c.m.p] !== popup && c.m.id !== state.coms[c.m.p].m.content) continue;
      return c;
    }
    return null;
  }
  // A component whose click opens or closes the popup, under the point.
  function isOpenerAt(popup, x, y) {
    return Object.keys(state.coms).some(function (id) {
      var c = state.coms[id];
      if (c === popup || !c.s.shown || !c.s.vis) return false;
      var opens = c.entries.some(function (en) { return en.events.some(function (e) {
        return e.type === 'atClick' && e.behaviours.some(function (b) {
          return b.targets.some(function (t) { return t.id === popup.m.id; });
        });
      }); });
      if (!opens) return false;
      var r = c.box.getBoundingClientRect();
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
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
    doc.addEventListener('mousemove', onDragMove, true);
    doc.addEventListener('mouseup', onDragEnd, true);
    doc.addEventListener('mousedown', onRootMouseDown, true);
    doc.addEventListener('mouseup', onRootMouseUp, true);
    window.addEventListener('resize', fitNarrow);
    if (first) showPage(first, null, false);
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

  // What tests and embedding pages may look at, and the clock a test may
  // drive itself.
  window.brimPlayer = {
    currentPage: function () { return state.page; },
    historyDepth: function () { return state.history.length; },
    screenOffset: function () { return [ui.screen.offsetLeft, ui.screen.offsetTop]; },
    state: function (id) { var c = state.coms[id]; return c ? JSON.parse(JSON.stringify(c.s)) : null; },
    busy: function () {
      return manager.active.some(function (w) { return w.state === RUNNING; }) || clock.calls.length > 0 ||
             clock.anis.some(function (a) { return a.running; }) || !!state.transition;
    },
    transitioning: function () { return !!state.transition; },
    showPage: function (id) { showPage(id, null, true); },
    back: goBack,
    useVirtualClock: function (on) { setVirtual(on !== false); return now(); },
    advance: function (ms) { advance(ms); return now(); },
    now: now,
    // Every picture of the page is loaded (a test waits for it before a screenshot).
    picturesReady: function () {
      var imgs = ui.screen.querySelectorAll('img');
      for (var i = 0; i < imgs.length; i++)
        if (!imgs[i].hidden && !imgs[i].complete) return false;
      return !ui.frame.hidden ? ui.frame.complete : true;
    }
  };

  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start);
  else start();
})();

// The minimal viewer: the project's name and its page tree, each page linked
// to its stored document under app/.
(function () {
  'use strict';

  var config = window.config || {};

  function isTrue(element, name) {
    return (element.getAttribute(name) || '').toLowerCase() === 'true';
  }

  function addPages(parent, list) {
    var shown = 0;
    for (var node = parent.firstElementChild; node; node = node.nextElementSibling) {
      if (node.tagName !== 'page') {
        continue;
      }
      var hidden = node.hasAttribute('isshownode') && !isTrue(node, 'isshownode');
      if (hidden && config.isShowAllPageNode === false) {
        continue;
      }
      var item = document.createElement('li');
      var title = node.getAttribute('name') || '';
      if (isTrue(node, 'isfolder')) {
        item.className = 'folder';
        item.textContent = title;
      } else {
        var link = document.createElement('a');
        link.href = 'app/BBX/' + encodeURIComponent(node.getAttribute('ID') || '') + '.xml';
        link.textContent = title;
        item.appendChild(link);
        shown += 1;
      }
      if (hidden) {
        item.className += ' hidden';
      }
      var children = document.createElement('ul');
      children.className = 'pages';
      shown += addPages(node, children);
      if (children.firstElementChild) {
        item.appendChild(children);
      }
      list.appendChild(item);
    }
    return shown;
  }

  function show() {
    var holder = document.getElementById('page-list');
    var index = window.BrimData ? window.BrimData.documentXml('main') : null;
    if (!index) {
      holder.className = 'error';
      holder.textContent = 'The project index is missing or damaged.';
      return;
    }
    var project = index.documentElement;
    var name = project.getAttribute('name') || '';
    if (name) {
      document.title = name;
      document.getElementById('project-name').textContent = name;
    }
    var list = document.createElement('ul');
    list.className = 'pages';
    var pages = project.getElementsByTagName('pages')[0];
    var count = pages ? addPages(pages, list) : 0;
    document.getElementById('page-count').textContent = count + (count === 1 ? ' page' : ' pages');
    holder.appendChild(list);
    if (config.background) {
      document.body.style.background = config.background;
    }
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', show);
  } else {
    show();
  }
})();

// The loading page in Debian's Chromium: served from a test origin on 127.0.0.1 the way the
// local asset origin serves it, checking test services started here.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import {
  connecting, deadPort, failureText, launchBrowser, settlesWithin, shown, sleep, startOrigin,
  startServer, startService, until,
} from './support.js';

const limit = { timeout: 30_000 };
let browser;
let cleanups = [];  // the current test's pages and servers, closed when it ends

before(async () => {
  browser = await launchBrowser();
});
afterEach(async () => {
  // A page closed in the middle of a navigation can hang Playwright: give each step a bound.
  for (const cleanup of cleanups.reverse()) await settlesWithin(cleanup(), 5_000);
  cleanups = [];
});
after(async () => {
  await browser?.close();
});

async function open(base) {
  const origin = await startOrigin(base);
  cleanups.push(origin.close);
  const page = await browser.context.newPage();
  cleanups.push(() => page.close());
  await page.goto(origin.origin + '/', { waitUntil: 'commit' });
  return { page, origin };
}

async function service(arg) {
  const s = typeof arg === 'function' ? await startServer(arg) : await startService(arg);
  cleanups.push(s.close);
  return s;
}

const waitForButton = (page) =>
  page.waitForFunction(() => !document.getElementById('retry').hidden, null, { timeout: 10_000 });

describe('an answer hands the window over', () => {
  for (const status of [200, 404, 503]) {
    test(`/healthz answering ${status}`, limit, async () => {
      const svc = await service(status);
      const page = await browser.context.newPage();
      cleanups.push(() => page.close());
      await page.goto(svc.origin + '/before');
      const entriesBefore = await page.evaluate(() => history.length);
      const origin = await startOrigin(svc.origin);
      cleanups.push(origin.close);
      await page.goto(origin.origin + '/', { waitUntil: 'commit' });

      await page.waitForURL((url) => url.href === svc.origin + '/', { timeout: 10_000 });
      assert.equal(await page.locator('#landed').textContent(), 'landing page');

      const checks = svc.requests.filter((r) => r.url === '/healthz');
      assert.equal(checks.length, 1);
      assert.equal(checks[0].method, 'GET');
      assert.equal(checks[0].headers['sec-fetch-mode'], 'no-cors');
      assert.equal(checks[0].headers['cache-control'], 'no-cache');
      assert.equal(checks[0].headers['content-type'], undefined);

      // The loading page's entry was replaced: back leads to the page before it.
      assert.equal(await page.evaluate(() => history.length), entriesBefore + 1);
      await page.goBack();
      assert.equal(page.url(), svc.origin + '/before');
    });
  }
});

describe('no service', () => {
  test('a port where nothing listens fails, and a retry fails again', limit, async () => {
    const base = `http://127.0.0.1:${await deadPort()}`;
    const { page } = await open(base);
    await waitForButton(page);
    assert.deepEqual(await shown(page), { msg: failureText(base), button: true });

    // Record every state the page passes through after the click.
    await page.evaluate(() => {
      const msg = document.getElementById('msg');
      const retry = document.getElementById('retry');
      window.states = [];
      new MutationObserver(() => states.push({ msg: msg.textContent, hidden: retry.hidden }))
        .observe(document.body, { subtree: true, childList: true, attributes: true,
                                  characterData: true });
    });
    await page.click('#retry');
    await page.waitForFunction(() => states.length >= 2 && !document.getElementById('retry').hidden,
                               null, { timeout: 10_000 });
    assert.deepEqual(await page.evaluate(() => states), [
      { msg: connecting, hidden: true },
      { msg: failureText(base), hidden: false },
    ]);
  });

  test('nothing happens until the click, which runs one check', limit, async () => {
    // Holds each check open until the test lets it fail by closing the connection.
    const held = [];
    const svc = await service((req, res) => held.push(res));
    const release = () => held.splice(0).forEach((res) => res.socket.destroy());
    const { page } = await open(svc.origin);

    await until(() => svc.count('/healthz') === 1, 'the first check');
    assert.deepEqual(await shown(page), { msg: connecting, button: false });
    release();
    await waitForButton(page);
    assert.deepEqual(await shown(page), { msg: failureText(svc.origin), button: true });

    await sleep(500);
    assert.equal(svc.count('/healthz'), 1);

    await page.click('#retry');
    await until(() => svc.count('/healthz') === 2, 'the second check');
    assert.deepEqual(await shown(page), { msg: connecting, button: false });
    release();
    await waitForButton(page);
    assert.deepEqual(await shown(page), { msg: failureText(svc.origin), button: true });
    assert.equal(svc.count('/healthz'), 2);
  });

  test('a service that never answers keeps the page connecting', limit, async () => {
    const svc = await service(() => {});
    const { page, origin } = await open(svc.origin);
    await until(() => svc.count('/healthz') === 1, 'the check');
    await sleep(3000);
    assert.deepEqual(await shown(page), { msg: connecting, button: false });
    assert.equal(page.url(), origin.origin + '/');
  });
});

describe('the base URL in the page', () => {
  test('"<" and "&" show literally', limit, async () => {
    const base = `http://127.0.0.1:${await deadPort()}/<b>x</b>&amp;&lt;`;
    const { page } = await open(base);
    await waitForButton(page);
    assert.deepEqual(await shown(page), { msg: failureText(base), button: true });
    assert.equal(await page.locator('#msg').evaluate((msg) => msg.children.length), 0);
  });

  test('quotes, backslashes, line breaks and "</script>" show literally', limit, async () => {
    const base = `http://127.0.0.1:${await deadPort()}/a"b\\c\nd\u2028e\u2029f</script>g`;
    const { page } = await open(base);
    await waitForButton(page);
    assert.deepEqual(await shown(page), { msg: failureText(base), button: true });
    assert.equal(await page.evaluate(() => document.scripts.length), 1);
  });

  const hostile = {
    'a double quote': '/q"uote',
    'a backslash': '/back\\slash',
    'a line break': '/line\nbreak',
    'U+2028': '/line\u2028separator',
    'U+2029': '/paragraph\u2029separator',
    '"</script>"': '/x</script><script>document.title="taken"</script>',
  };
  for (const [name, suffix] of Object.entries(hostile)) {
    test(`one with ${name} still runs the check`, limit, async () => {
      const svc = await service(200);
      const base = svc.origin + suffix;
      const { page } = await open(base);
      const landing = new URL(base + '/').href;
      await page.waitForURL((url) => url.href === landing, { timeout: 10_000 });
      assert.equal(await page.locator('#landed').textContent(), 'landing page');
      const seen = svc.requests.map((r) => r.url).filter((url) => url !== '/favicon.ico');
      assert.deepEqual(seen, [new URL(base + '/healthz').pathname, new URL(landing).pathname]);
    });
  }

  test('an empty base URL cycles on the origin without growing the history', limit, async () => {
    const origin = await startOrigin('');
    const page = await browser.context.newPage();
    cleanups.push(() => page.close());
    // Closing a page in the middle of its cycle can hang: end the cycle first, by taking the
    // origin away, so that the page comes to rest on its failure text.
    cleanups.push(origin.close);
    // Each document of the cycle reports the history's length as it starts.
    const lengths = [];
    page.on('console', (message) => {
      const match = /^history (\d+)$/.exec(message.text());
      if (match) lengths.push(Number(match[1]));
    });
    await page.addInitScript(() => console.log('history ' + history.length));
    await page.goto(origin.origin + '/', { waitUntil: 'commit' });

    await until(() => origin.count('/healthz') >= 6 && lengths.length >= 6, 'several cycles');
    assert.ok(origin.count('/') >= 6);
    assert.ok(lengths.every((length) => length === lengths[0]), `lengths ${lengths}`);
    assert.ok(lengths[0] <= 2, `history holds ${lengths[0]} entries`);
  });
});

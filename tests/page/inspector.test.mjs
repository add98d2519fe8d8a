// The inspector tells what each element of the gauge under the pointer
// follows, so that a light lit on a real flight shows its cause: the tokens
// the server found to change it at the panel's state, with their values as
// the frames go on, in the simulator's unit and the instrument's.

import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {closeLivePanel, openShippedLivePanel, placeOf, until} from './support/live_page.mjs';

describe('the inspector\'s causes', () => {
  let server;
  let browser;
  let page;
  let panel;

  before(async () => {
    ({server, browser, page, panel} = await openShippedLivePanel());
  });
  after(() => closeLivePanel({server, browser}));

  const causeOf = (index) => page.locator(`#inspector .cause[data-element="${index}"]`);
  const note = () => page.locator('#inspector .cause-note');
  const shows = async (index, text) =>
    until(`element ${index} saying "${text}"`, async () => (await causeOf(index).textContent()).includes(text));

  // A moment of a real Cessna 172S flight: both tanks under FUEL LOW's 25
  // gallons, the oil pressure at 74 psi, above OIL PRS's 70.
  test('a light lit on a real flight names the tokens it follows, with their values now', async () => {
    await server.post('/api/tokens', {front_tank_fuel: 19.5, rear_tank_fuel: 21, oil_pressure: 10656});
    await until('the flight\'s tokens set', async () => (await server.get('/api/state')).tokens['0x232'] === 10656);
    const annunciator = placeOf(panel, 'Tarvik_Annunciator');
    await page.locator(`canvas.gauge[data-place="${annunciator.id}"]`).hover();
    await until('the inspector on the annunciator',
                async () => (await page.locator('#inspector h3').textContent()).includes('Tarvik_Annunciator'));
    await until('the causes found', async () => /found at the panel's state of frame \d+/.test(await note().textContent()));

    await shows(6, 'follows front_tank_fuel 19.5 gal, rear_tank_fuel 21 gal');
    await shows(8, 'follows oil_pressure 10656 lb/ft² = 73.95 psi');
    await shows(1, 'follows no token');  // the background
    await shows(11, 'follows power_available 1');  // the cover plate

    // The values follow the frames without another probe.
    const probed = await note().textContent();
    await server.post('/api/tokens', {front_tank_fuel: 12});
    await shows(6, 'front_tank_fuel 12 gal');
    assert.equal(await note().textContent(), probed);

    // Asked again at a state that differs, the server probes it afresh.
    await server.post('/api/tokens', {oil_pressure: 8000});
    await shows(8, 'oil_pressure 8000 lb/ft² = 55.52 psi');
    await page.locator('#inspector .cause-note button').click();
    await until('a new probe', async () => {
      const text = await note().textContent();
      return text !== probed && /found at the panel's state of frame \d+/.test(text);
    });
    await shows(8, 'follows oil_pressure 8000 lb/ft²');
    await page.mouse.move(0, 0);
    assert.deepEqual(page.problems, []);
    await server.post('/api/preset', {preset: 'cruise'});
  });
});

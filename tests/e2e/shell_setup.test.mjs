// First run on the real window: the three setup steps, what they write, and the owner-only
// setup of a practice whose owner cannot sign in.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launch } from './harness.mjs';
import {
  clickButton,
  collectionAt,
  documentAt,
  errorLine,
  fieldValue,
  fill,
  NO_PROFESSIONAL,
  ok,
  screenshots,
  topBar,
  waitForFrame,
} from './shell_steps.mjs';

async function ownerMember(app) {
  const [owner] = await ok(app, 'signInCandidates');
  return (await documentAt(app, `orgs/local/members/${owner.id}`)).data;
}

test('a new database opens the setup at its first of three steps', async () => {
  const app = await launch();
  try {
    await app.waitForText('Paso 1 de 3');
    assert.match(await app.text(), /Tu consultorio/);
    const focused = await app.page.evaluate(
      () => document.activeElement?.closest('label')?.querySelector('.field-label')?.textContent,
    );
    assert.equal(focused, 'Nombre del consultorio');
    await screenshots(app, 'shell-setup-step1');
  } finally {
    await app.stop();
  }
});

test('working alone, setup ends in the frame with the owner signed in and linked to p1', async () => {
  const app = await launch();
  try {
    await app.waitForText('Paso 1 de 3');
    await fill(app, 'Nombre del consultorio', 'Kinesio Sur');
    await fill(app, 'Correo', '  Turnos@KinesioSur.COM ');
    await app.page.keyboard.press('Enter');
    await app.waitForText('Paso 2 de 3');

    await clickButton(app, '← Atrás');
    await app.waitForText('Paso 1 de 3');
    assert.equal(await fieldValue(app, 'Nombre del consultorio'), 'Kinesio Sur');
    await clickButton(app, 'Siguiente');
    await app.waitForText('Paso 2 de 3');

    await app.page.click('label.choice:nth-child(2)');
    await app.waitForText('Te dejamos un horario de ejemplo');
    await fill(app, 'Nombre', 'Ana');
    await fill(app, 'Apellido', 'G');
    await clickButton(app, 'Siguiente');
    assert.equal(await errorLine(app), 'Poné tu apellido (sale en la agenda y en los avisos).');
    await fill(app, 'Apellido', 'Gómez');
    await fill(app, 'Especialidad', 'Kinesiología');
    await app.page.click('label.check input');
    await screenshots(app, 'shell-setup-step2-solo');
    await clickButton(app, 'Siguiente');

    await app.waitForText('Paso 3 de 3');
    assert.match(await app.text(), /Vos, el dueño/);
    assert.equal(await fieldValue(app, 'Tu nombre'), 'Ana Gómez');
    await fill(app, 'PIN (4 números)', '12x34');
    await fill(app, 'Repetí el PIN', '4321');
    assert.equal(await fieldValue(app, 'PIN (4 números)'), '1234');
    await clickButton(app, 'Empezar');
    assert.equal(await errorLine(app), 'Los dos PIN no coinciden.');
    assert.equal((await documentAt(app, 'orgs/local')).exists, false);
    await fill(app, 'Repetí el PIN', '1234');
    await screenshots(app, 'shell-setup-step3');
    await clickButton(app, 'Empezar');

    await waitForFrame(app);
    const bar = await topBar(app);
    assert.equal(bar.person, 'Ana Gómez · Administración');
    assert.equal(bar.practice, 'Kinesio Sur');
    assert.deepEqual(bar.tabs, ['Agenda', 'Administración', 'Este equipo', 'Pacientes', 'Informes']);

    const owner = await ownerMember(app);
    assert.equal(owner.dueno, true);
    assert.equal(owner.professionalId, 'p1');
    const practice = (await documentAt(app, 'orgs/local')).data;
    assert.equal(practice.settings.soloProfesional, true);
    assert.equal(practice.email, 'turnos@kinesiosur.com');
    const professional = (await documentAt(app, 'orgs/local/professionals/p1')).data;
    assert.deepEqual([professional.lastName, professional.specialties], ['Gómez', ['Kinesiología']]);
    assert.deepEqual(await collectionAt(app, 'orgs/local/insurers'), []);
    await screenshots(app, 'shell-frame-owner');
  } finally {
    await app.stop();
  }
});

test('with front desk and the starter catalog, setup writes no professional', async () => {
  const app = await launch();
  try {
    await app.waitForText('Paso 1 de 3');
    await fill(app, 'Nombre del consultorio', 'C');
    await clickButton(app, 'Siguiente');
    assert.equal(await errorLine(app), 'Poné el nombre del consultorio.');
    await fill(app, 'Nombre del consultorio', 'Consultorio Central');
    await clickButton(app, 'Siguiente');
    await app.waitForText('Paso 2 de 3');
    await screenshots(app, 'shell-setup-step2');
    await clickButton(app, 'Siguiente');
    await app.waitForText('Paso 3 de 3');
    assert.equal(await fieldValue(app, 'Tu nombre'), '');
    await fill(app, 'Tu nombre', 'R');
    await fill(app, 'PIN (4 números)', '2468');
    await fill(app, 'Repetí el PIN', '2468');
    await clickButton(app, 'Empezar');
    assert.equal(await errorLine(app), 'Poné tu nombre.');
    await fill(app, 'Tu nombre', 'Rosa Medina');
    await app.page.keyboard.press('Enter');

    await waitForFrame(app);
    assert.equal((await topBar(app)).person, 'Rosa Medina · Administración');
    assert.equal((await ownerMember(app)).professionalId, undefined);
    assert.deepEqual(await collectionAt(app, 'orgs/local/professionals'), []);
    assert.equal((await collectionAt(app, 'orgs/local/insurers')).length, 7);
    assert.equal((await collectionAt(app, 'orgs/local/appointmentTypes')).length, 2);
    assert.equal((await documentAt(app, 'orgs/local')).data.settings.soloProfesional, false);
  } finally {
    await app.stop();
  }
});

test('a practice without an owner who can sign in asks only for the owner, as step 1 of 1', async () => {
  const app = await launch();
  try {
    await app.waitForText('Paso 1 de 3');
    // the practice is written behind the wizard's back; the wizard follows at once
    await ok(app, 'createPractice', {
      practice: { name: 'Consultorio Este', phone: '', address: '', email: '' },
      solo: false,
      catalog: false,
      professional: NO_PROFESSIONAL,
    });
    await app.waitForText('Paso 1 de 1');
    await app.page.reload();
    await app.waitForBridge();
    await app.waitForText('Paso 1 de 1');
    const text = await app.text();
    assert.match(text, /Elegí quién es el dueño/);
    assert.doesNotMatch(text, /← Atrás/);
    await screenshots(app, 'shell-setup-owner-only');

    await fill(app, 'Tu nombre', 'Julia Paz');
    await fill(app, 'PIN (4 números)', '1357');
    await fill(app, 'Repetí el PIN', '1357');
    await clickButton(app, 'Empezar');
    await waitForFrame(app);
    assert.equal((await topBar(app)).practice, 'Consultorio Este');
    assert.equal((await ownerMember(app)).professionalId, undefined);
  } finally {
    await app.stop();
  }
});

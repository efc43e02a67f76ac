// The three roles and how they read on screen.
import type { Role } from '../store';

export type { Role };

const ROLE_LABELS: Record<Role, string> = {
  ADMIN: 'Administración',
  SECRETARIA: 'Secretaría',
  MEDICO: 'Profesional',
};

export function roleLabel(role: string): string {
  return ROLE_LABELS[role as Role] ?? 'Secretaría';
}

export function isRole(value: unknown): value is Role {
  return value === 'ADMIN' || value === 'SECRETARIA' || value === 'MEDICO';
}
